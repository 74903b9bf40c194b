#pragma once
// Files, folders and their attributes: everything Kavelin does with the disk.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace kavelin::platform {

// File attribute bits, with the values Windows gives them.
inline constexpr std::uint32_t kAttributeReadOnly = 0x01;
inline constexpr std::uint32_t kAttributeDirectory = 0x10;
// A symbolic link, junction or mount point: GetAttributes reports the name
// itself, not what it leads to.
inline constexpr std::uint32_t kAttributeReparsePoint = 0x400;
// Passing 0 to SetAttributes clears every attribute ("normal").
inline constexpr std::uint32_t kAttributesNormal = 0;

enum class FileAccess : std::uint8_t { Read, ReadWrite, Write };

enum class FileCreation : std::uint8_t {
  OpenExisting,  // fail when the file is missing
  OpenAlways,    // create it when missing
  CreateAlways,  // create it, or cut an existing one to zero length
};

// What tells one state of a file's contents from another without reading
// them: the file itself (volume and file ID), its size, its last-write and
// change times, and its update sequence number. The times alone do not: a
// program may set both back after rewriting a file in place, and FAT and
// exFAT keep no change time. The update sequence number moves with every
// change the volume's change journal records and cannot be set back; only a
// volume that keeps a journal (NTFS, ReFS) gives one.
struct FileIdentity {
  std::uint64_t VolumeSerial = 0;
  std::uint64_t FileIdHigh = 0;
  std::uint64_t FileIdLow = 0;
  std::uint64_t Size = 0;
  std::uint64_t LastWriteTime = 0;
  std::uint64_t ChangeTime = 0;
  std::uint64_t Usn = 0;
  // True when the volume keeps a change journal and gave a non-zero number
  // for the file. Without it the identity cannot tell every rewrite, and
  // nothing may be remembered by it: FAT, exFAT, network shares, volumes
  // whose journal is off, a number that cannot be read, Wine.
  bool HasUsn = false;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// An open file. Closed when the object goes.
class File {
 public:
  virtual ~File() = default;
  [[nodiscard]] virtual bool Size(std::uint64_t& size) noexcept = 0;
  // identity is untouched on failure.
  [[nodiscard]] virtual bool Identify(FileIdentity& identity) noexcept = 0;
  // Reads up to buffer.size() bytes at offset; fewer at the end of the file.
  [[nodiscard]] virtual bool ReadAt(std::uint64_t offset, std::span<std::byte> buffer,
                                    std::size_t& bytesRead) noexcept = 0;
  [[nodiscard]] virtual bool WriteAt(std::uint64_t offset, std::span<const std::byte> data) noexcept = 0;
  // Cuts or extends the file to size bytes.
  [[nodiscard]] virtual bool Resize(std::uint64_t size) noexcept = 0;
};

// How opening a program file to examine it went.
enum class ProgramFileOpen : std::uint8_t {
  Opened,
  Failed,          // missing, a folder, or not readable
  OpenForWriting,  // another handle has it open for writing: what is read now may not be what runs
};

// Paths are UTF-8 Windows paths ("C:\\dir\\file.exe"). Every open shares
// reading and writing with other handles, as every file of Kavelin is opened.
class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // nullptr when the file cannot be opened.
  [[nodiscard]] virtual std::unique_ptr<File> Open(const std::string& path, FileAccess access,
                                                   FileCreation creation) noexcept = 0;
  // Opens a program file to hash it and to ask whether a process runs it.
  // Unlike Open it refuses writers: it fails while any other handle has the
  // file open for writing, and nobody can open it for writing while it is
  // open, so the bytes read are the bytes on disk until it is closed.
  [[nodiscard]] virtual ProgramFileOpen OpenProgramFile(const std::string& path,
                                                        std::unique_ptr<File>& file) noexcept = 0;
  [[nodiscard]] virtual bool PathExists(const std::string& path) noexcept = 0;
  [[nodiscard]] virtual bool GetAttributes(const std::string& path, std::uint32_t& attributes) noexcept = 0;
  [[nodiscard]] virtual bool SetAttributes(const std::string& path, std::uint32_t attributes) noexcept = 0;
  [[nodiscard]] virtual bool MakeDirectory(const std::string& path) noexcept = 0;
  // Removes the folder only when it is empty.
  [[nodiscard]] virtual bool RemoveEmptyDirectory(const std::string& path) noexcept = 0;
  // Renames the file from to to, replacing a file already at to.
  [[nodiscard]] virtual bool MoveReplacing(const std::string& from, const std::string& to) noexcept = 0;
};

}  // namespace kavelin::platform
