/*
 * Implements the file system interface over POSIX calls. Open checks the path with stat, opens a
 * descriptor with flags mapped from the access and creation modes, and hands it to a PosixFile
 * that owns and closes it. PosixFile reads and writes at explicit offsets with pread and pwrite,
 * so it keeps no file position and calls at different offsets do not disturb one another.
 * Attributes map onto mode bits: directory from the file type, read-only from the owner's write
 * bit. The remaining operations are single system calls whose zero return becomes true.
 */
#include "platform/posix/posix_file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>

namespace kavelin::platform::posix {
namespace {

// Owns one descriptor and closes it when destroyed unless Release has handed it away; -1 means it
// owns nothing.
class Descriptor {
 public:
  explicit Descriptor(int fd) noexcept : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  [[nodiscard]] int Get() const noexcept { return fd_; }
  // Gives up ownership without closing, so the caller becomes responsible for the descriptor.
  int Release() noexcept {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

class PosixFile final : public File {
 public:
  explicit PosixFile(int fd) noexcept : fd_(fd) {}

  bool Size(std::uint64_t& size) noexcept override {
    struct stat status {};
    if (::fstat(fd_.Get(), &status) != 0) return false;
    size = static_cast<std::uint64_t>(status.st_size);
    return true;
  }

  bool Identify(FileIdentity& identity) noexcept override {
    struct stat status {};
    if (::fstat(fd_.Get(), &status) != 0) return false;
    const auto nanoseconds = [](const timespec& t) {
      // Seconds and nanoseconds become one count: 2 s and 5 ns give 2000000005.
      return static_cast<std::uint64_t>(t.tv_sec) * 1'000'000'000u + static_cast<std::uint64_t>(t.tv_nsec);
    };
    // Device and inode together identify the file; FileIdHigh stays 0 because the inode fills the
    // low field.
    identity.VolumeSerial = static_cast<std::uint64_t>(status.st_dev);
    identity.FileIdHigh = 0;
    identity.FileIdLow = static_cast<std::uint64_t>(status.st_ino);
    identity.Size = static_cast<std::uint64_t>(status.st_size);
    identity.LastWriteTime = nanoseconds(status.st_mtim);
    identity.ChangeTime = nanoseconds(status.st_ctim);
    // No change journal here: nothing may be remembered by this identity.
    identity.Usn = 0;
    identity.HasUsn = false;
    return true;
  }

  bool ReadAt(std::uint64_t offset, std::span<std::byte> buffer, std::size_t& bytesRead) noexcept override {
    std::size_t total = 0;
    // pread may return fewer bytes than asked, so the loop continues at the next offset until the
    // buffer is full.
    while (total < buffer.size()) {
      const ssize_t got =
          ::pread(fd_.Get(), buffer.data() + total, buffer.size() - total, static_cast<off_t>(offset + total));
      // An interrupted call is retried.
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) return false;
      // Zero means end of file: the read succeeds with the bytes got so far, which may be fewer
      // than the buffer holds.
      if (got == 0) break;
      total += static_cast<std::size_t>(got);
    }
    bytesRead = total;
    return true;
  }

  bool WriteAt(std::uint64_t offset, std::span<const std::byte> data) noexcept override {
    std::size_t total = 0;
    while (total < data.size()) {
      const ssize_t put =
          ::pwrite(fd_.Get(), data.data() + total, data.size() - total, static_cast<off_t>(offset + total));
      if (put < 0 && errno == EINTR) continue;
      // A zero return would repeat forever, so it counts as failure along with errors.
      if (put <= 0) return false;
      total += static_cast<std::size_t>(put);
    }
    return true;
  }

  // ftruncate both shortens and extends; bytes added by extending read as zero.
  bool Resize(std::uint64_t size) noexcept override { return ::ftruncate(fd_.Get(), static_cast<off_t>(size)) == 0; }

 private:
  Descriptor fd_;
};

int OpenFlags(FileAccess access, FileCreation creation) noexcept {
  // O_CLOEXEC keeps the descriptor from passing to programs started by exec.
  int flags = O_CLOEXEC;
  switch (access) {
    case FileAccess::Read: flags |= O_RDONLY; break;
    case FileAccess::Write: flags |= O_WRONLY; break;
    case FileAccess::ReadWrite: flags |= O_RDWR; break;
  }
  switch (creation) {
    case FileCreation::OpenExisting: break;
    case FileCreation::OpenAlways: flags |= O_CREAT; break;
    // CreateAlways empties an existing file; OpenAlways creates the file only when it is missing
    // and keeps its contents.
    case FileCreation::CreateAlways: flags |= O_CREAT | O_TRUNC; break;
  }
  return flags;
}

}  // namespace

ProgramFileOpen PosixFileSystem::OpenProgramFile(const std::string& path, std::unique_ptr<File>& file) noexcept {
  file = Open(path, FileAccess::Read, FileCreation::OpenExisting);
  return file ? ProgramFileOpen::Opened : ProgramFileOpen::Failed;
}

std::unique_ptr<File> PosixFileSystem::Open(const std::string& path, FileAccess access,
                                            FileCreation creation) noexcept {
  struct stat status {};
  const bool exists = ::stat(path.c_str(), &status) == 0;
  // open can succeed on a directory for reading, so stat refuses it first.
  if (exists && S_ISDIR(status.st_mode)) return nullptr;  // a folder is no file to open
  // Only the owner write bit is checked, so even root is refused, matching the read-only attribute
  // that GetAttributes reports.
  if (exists && access != FileAccess::Read && (status.st_mode & S_IWUSR) == 0) return nullptr;  // read-only
  // A new file gets mode 0666 less the process umask.
  Descriptor fd(::open(path.c_str(), OpenFlags(access, creation), 0666));
  if (fd.Get() < 0) return nullptr;
  try {
    auto file = std::make_unique<PosixFile>(fd.Get());
    // Ownership moves only after make_unique has succeeded; if it throws, fd still owns the
    // descriptor.
    fd.Release();  // the file owns it now
    return file;
  } catch (...) {
    return nullptr;  // fd closes the descriptor
  }
}

bool PosixFileSystem::PathExists(const std::string& path) noexcept {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0;
}

bool PosixFileSystem::GetAttributes(const std::string& path, std::uint32_t& attributes) noexcept {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return false;
  std::uint32_t value = 0;
  if (S_ISDIR(status.st_mode)) value |= kAttributeDirectory;
  // Read-only means only that the owner write bit is clear; group and other bits are ignored.
  if ((status.st_mode & S_IWUSR) == 0) value |= kAttributeReadOnly;
  attributes = value;
  return true;
}

bool PosixFileSystem::SetAttributes(const std::string& path, std::uint32_t attributes) noexcept {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return false;
  // Clearing read-only adds owner and group write but not other write, while setting it removes
  // all three: 0444 becomes 0664, and 0666 becomes 0444.
  const mode_t writable = S_IWUSR | S_IWGRP;
  const mode_t mode = (attributes & kAttributeReadOnly) != 0 ? (status.st_mode & ~(S_IWUSR | S_IWGRP | S_IWOTH))
                                                             : (status.st_mode | writable);
  // Masking with 07777 drops the file type bits of st_mode, which chmod does not take.
  return ::chmod(path.c_str(), mode & 07777) == 0;
}

// The new directory gets 0777 less the umask; an existing path makes mkdir fail.
bool PosixFileSystem::MakeDirectory(const std::string& path) noexcept { return ::mkdir(path.c_str(), 0777) == 0; }

bool PosixFileSystem::RemoveEmptyDirectory(const std::string& path) noexcept { return ::rmdir(path.c_str()) == 0; }

bool PosixFileSystem::MoveReplacing(const std::string& from, const std::string& to) noexcept {
  // rename replaces an existing destination in one step, but fails when the two paths are on
  // different file systems.
  return std::rename(from.c_str(), to.c_str()) == 0;
}

}  // namespace kavelin::platform::posix
