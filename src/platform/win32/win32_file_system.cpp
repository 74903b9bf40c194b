#include "platform/win32/win32_file_system.h"

#include <windows.h>
#include <winioctl.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <span>

#include "platform/usn_record.h"
#include "platform/win32/high_label.h"
#include "platform/win32/oplock_free_open.h"
#include "platform/win32/unique_handle.h"
#include "platform/win32/wide_text.h"

namespace kavelin::platform::win32 {
namespace {

// The input of FSCTL_READ_FILE_USN_DATA since Windows 8: the record versions
// the caller reads. Earlier systems take no input.
struct ReadFileUsnData {
  WORD MinMajorVersion;
  WORD MaxMajorVersion;
};

// mingw-w64 declares only the version 2 record; the offsets read are checked
// against it, in the 32-bit and the 64-bit build alike.
static_assert(offsetof(USN_RECORD, Usn) == kUsnRecordV2UsnOffset);
static_assert(offsetof(USN_RECORD, MajorVersion) == 4);

// The update sequence number of an open file. False on a volume without a
// change journal or where the system has no such request (FAT, exFAT, shares,
// Wine). A file not changed since a journal was made has the number 0, and
// deleting a journal sets every file's number back to 0: a number other than
// 0 comes from a journal that is kept.
bool ReadUsn(HANDLE file, std::uint64_t& usn) noexcept {
  // A record holds the file's name (at most 255 units) after a header of
  // under 80 bytes.
  alignas(8) std::array<std::byte, 1024> record{};
  DWORD returned = 0;
  ReadFileUsnData versions{2, 3};
  BOOL read = DeviceIoControl(file, FSCTL_READ_FILE_USN_DATA, &versions, sizeof versions, record.data(),
                              static_cast<DWORD>(record.size()), &returned, nullptr);
  if (!read) {
    read = DeviceIoControl(file, FSCTL_READ_FILE_USN_DATA, nullptr, 0, record.data(), static_cast<DWORD>(record.size()),
                           &returned, nullptr);
  }
  if (!read) return false;
  return UsnOfRecord(std::span(record).first(std::min<std::size_t>(returned, record.size())), usn);
}

class Win32File final : public File {
 public:
  explicit Win32File(UniqueFileHandle handle) noexcept : handle_(std::move(handle)) {}
  [[nodiscard]] HANDLE Native() const noexcept { return handle_.Get(); }

  bool Size(std::uint64_t& size) noexcept override {
    LARGE_INTEGER value{};
    if (!GetFileSizeEx(handle_.Get(), &value)) return false;
    size = static_cast<std::uint64_t>(value.QuadPart);
    return true;
  }

  bool Identify(FileIdentity& identity) noexcept override {
    BY_HANDLE_FILE_INFORMATION file{};
    FILE_BASIC_INFO basic{};
    if (!GetFileInformationByHandle(handle_.Get(), &file) ||
        !GetFileInformationByHandleEx(handle_.Get(), FileBasicInfo, &basic, sizeof basic)) {
      return false;
    }
    const auto join = [](DWORD high, DWORD low) { return (static_cast<std::uint64_t>(high) << 32) | low; };
    identity.VolumeSerial = file.dwVolumeSerialNumber;
    identity.FileIdHigh = 0;
    identity.FileIdLow = join(file.nFileIndexHigh, file.nFileIndexLow);
    identity.Size = join(file.nFileSizeHigh, file.nFileSizeLow);
    identity.LastWriteTime = static_cast<std::uint64_t>(basic.LastWriteTime.QuadPart);
    identity.ChangeTime = static_cast<std::uint64_t>(basic.ChangeTime.QuadPart);
    std::uint64_t usn = 0;
    identity.HasUsn = ReadUsn(handle_.Get(), usn) && usn != 0;
    identity.Usn = identity.HasUsn ? usn : 0;
    return true;
  }

  bool ReadAt(std::uint64_t offset, std::span<std::byte> buffer, std::size_t& bytesRead) noexcept override {
    if (!Seek(offset)) return false;
    std::size_t total = 0;
    while (total < buffer.size()) {
      const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(buffer.size() - total, 1u << 30));
      DWORD got = 0;
      if (!ReadFile(handle_.Get(), buffer.data() + total, chunk, &got, nullptr)) return false;
      if (got == 0) break;
      total += got;
    }
    bytesRead = total;
    return true;
  }

  bool WriteAt(std::uint64_t offset, std::span<const std::byte> data) noexcept override {
    if (!Seek(offset)) return false;
    std::size_t total = 0;
    while (total < data.size()) {
      const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(data.size() - total, 1u << 30));
      DWORD written = 0;
      if (!WriteFile(handle_.Get(), data.data() + total, chunk, &written, nullptr) || written == 0) return false;
      total += written;
    }
    return true;
  }

  bool Resize(std::uint64_t size) noexcept override { return Seek(size) && SetEndOfFile(handle_.Get()); }

 private:
  bool Seek(std::uint64_t offset) noexcept {
    LARGE_INTEGER distance{};
    distance.QuadPart = static_cast<LONGLONG>(offset);
    return SetFilePointerEx(handle_.Get(), distance, nullptr, FILE_BEGIN) != FALSE;
  }

  UniqueFileHandle handle_;
};

DWORD AccessFlags(FileAccess access) noexcept {
  switch (access) {
    case FileAccess::Read: return GENERIC_READ;
    case FileAccess::Write: return GENERIC_WRITE;
    case FileAccess::ReadWrite: return GENERIC_READ | GENERIC_WRITE;
  }
  return GENERIC_READ;
}

}  // namespace

// Every path goes to the system through WidenPath: in the "\\?\" form, so a
// name ending in a dot or a space is not cut to another file's name, and
// exactly, so that text which names no file exactly opens nothing.
std::unique_ptr<File> Win32FileSystem::Open(const std::string& path, FileAccess access,
                                            FileCreation creation) noexcept {
  try {
    std::wstring wide;
    if (!WidenPath(path, wide)) return nullptr;
    std::optional<HighLabel> high;
    SECURITY_ATTRIBUTES* security = nullptr;
    const bool own = LabelledHigh(path);
    if (creation != FileCreation::OpenExisting && own) {
      security = high.emplace().Attributes();
      if (security == nullptr) return nullptr;  // never created unguarded
    }
    // An own file is opened as the name itself: a link put in its place
    // since the start is refused, not followed.
    UniqueFileHandle handle = OpenFileWithoutWaitingOnOplocks(
        wide, AccessFlags(access), FILE_SHARE_READ | FILE_SHARE_WRITE, security, creation, own);
    if (!handle) return nullptr;
    BY_HANDLE_FILE_INFORMATION information{};
    if (own && (!GetFileInformationByHandle(handle.Get(), &information) ||
                (information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)) {
      SetLastError(ERROR_CANT_ACCESS_FILE);
      return nullptr;
    }
    return std::make_unique<Win32File>(std::move(handle));
  } catch (...) {
    return nullptr;
  }
}

void* NativeHandleOf(File& file) noexcept {
  auto* own = dynamic_cast<Win32File*>(&file);
  return own != nullptr ? own->Native() : nullptr;
}

ProgramFileOpen Win32FileSystem::OpenProgramFile(const std::string& path, std::unique_ptr<File>& file) noexcept {
  try {
    std::wstring wide;
    if (!WidenPath(path, wide)) return ProgramFileOpen::Failed;
    // Execute access lets the kernel be asked whether a process's image was
    // mapped from this very file. Sharing reading and deleting but not
    // writing: the open fails while a writer holds the file, and no writer
    // gets in while Kavelin reads it. Renaming stays allowed, as it is for a
    // running program's file.
    constexpr DWORD kShare = FILE_SHARE_READ | FILE_SHARE_DELETE;
    UniqueFileHandle handle(CreateFileW(wide.c_str(), GENERIC_READ | FILE_EXECUTE, kShare, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!handle && GetLastError() == ERROR_ACCESS_DENIED) {
      // Readable but not executable for Kavelin: the image is then compared by its headers.
      handle = UniqueFileHandle(
          CreateFileW(wide.c_str(), GENERIC_READ, kShare, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    }
    if (!handle) {
      return GetLastError() == ERROR_SHARING_VIOLATION ? ProgramFileOpen::OpenForWriting : ProgramFileOpen::Failed;
    }
    file = std::make_unique<Win32File>(std::move(handle));
    return ProgramFileOpen::Opened;
  } catch (...) {
    return ProgramFileOpen::Failed;
  }
}

bool Win32FileSystem::PathExists(const std::string& path) noexcept {
  std::uint32_t ignored = 0;
  return GetAttributes(path, ignored);
}

bool Win32FileSystem::GetAttributes(const std::string& path, std::uint32_t& attributes) noexcept {
  std::wstring wide;
  if (!WidenPath(path, wide)) return false;
  const DWORD value = GetFileAttributesW(wide.c_str());
  if (value == INVALID_FILE_ATTRIBUTES) return false;
  attributes = value;
  return true;
}

bool Win32FileSystem::SetAttributes(const std::string& path, std::uint32_t attributes) noexcept {
  std::wstring wide;
  if (!WidenPath(path, wide)) return false;
  const DWORD value = attributes == kAttributesNormal ? FILE_ATTRIBUTE_NORMAL : attributes;
  return SetFileAttributesW(wide.c_str(), value) != FALSE;
}

bool Win32FileSystem::MakeDirectory(const std::string& path) noexcept {
  std::wstring wide;
  if (!WidenPath(path, wide)) return false;
  std::optional<HighLabel> high;
  SECURITY_ATTRIBUTES* security = nullptr;
  if (highFolders_) {
    security = high.emplace().Attributes();
    if (security == nullptr) return false;
  }
  return CreateDirectoryW(wide.c_str(), security) != FALSE;
}

void Win32FileSystem::LabelHighWhenCreated(std::vector<std::string> paths, bool folders) noexcept {
  highFiles_ = std::move(paths);
  highFolders_ = folders;
}

bool Win32FileSystem::LabelledHigh(const std::string& path) const noexcept {
  for (const std::string& file : highFiles_) {
    if (file == path) return true;
  }
  return false;
}

bool Win32FileSystem::RemoveEmptyDirectory(const std::string& path) noexcept {
  std::wstring wide;
  return WidenPath(path, wide) && RemoveDirectoryW(wide.c_str()) != FALSE;
}

bool Win32FileSystem::MoveReplacing(const std::string& from, const std::string& to) noexcept {
  std::wstring wideFrom;
  std::wstring wideTo;
  return WidenPath(from, wideFrom) && WidenPath(to, wideTo) &&
         MoveFileExW(wideFrom.c_str(), wideTo.c_str(), MOVEFILE_REPLACE_EXISTING) != FALSE;
}

}  // namespace kavelin::platform::win32
