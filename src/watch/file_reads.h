#pragma once
// What the watch asks of a program's file and its parent's, read on a worker
// thread (FileReadWorkers) so that the thread that holds new processes never
// waits on a file: a large file takes seconds to hash, and one that another
// program holds an oplock on may not open for as long as that program likes.

#include <cstdint>
#include <optional>
#include <string>

#include "facts/hash_cache.h"
#include "facts/program_image.h"
#include "platform/file_system.h"
#include "platform/file_version.h"
#include "platform/processes.h"

namespace kavelin {

// What one worker reads through: objects of its own, never used by another
// thread (the Win32 ones keep buffers of their own).
class FileReadPlatform {
 public:
  virtual ~FileReadPlatform() = default;
  [[nodiscard]] virtual platform::FileSystem& Files() noexcept = 0;
  [[nodiscard]] virtual platform::Processes& Processes() noexcept = 0;
  [[nodiscard]] virtual platform::FileVersionInfo& Versions() noexcept = 0;
};

// A FileReadPlatform over objects that someone else owns and that outlive it.
// Only for objects that may be used from the reader's thread: platforms made
// for one thread must not be lent to another.
class BorrowedReadPlatform final : public FileReadPlatform {
 public:
  BorrowedReadPlatform(platform::FileSystem& files, platform::Processes& processes,
                       platform::FileVersionInfo& versions) noexcept
      : files_(files), processes_(processes), versions_(versions) {}
  platform::FileSystem& Files() noexcept override { return files_; }
  platform::Processes& Processes() noexcept override { return processes_; }
  platform::FileVersionInfo& Versions() noexcept override { return versions_; }

 private:
  platform::FileSystem& files_;
  platform::Processes& processes_;
  platform::FileVersionInfo& versions_;
};

struct FileReadRequest {
  std::uint32_t Pid = 0;
  std::string ProgramPath;  // empty: only the parent's hash is asked
  // Hash the program's file and show it to be the process's image; otherwise
  // only what describes it (its size and version strings) is read.
  bool ExamineImage = false;
  // Hash the program's file as it is found, shown to be no process's image
  // (the process has ended): what the record of an unexamined start keeps.
  bool HashAsFound = false;
  std::string ParentPath;  // empty: the parent's hash is not asked
  // What the watch's hash cache holds for the parent's file, reused while the file is as it was.
  std::optional<KnownHash> ParentKnown;
};

struct FileReadAnswer {
  std::string ProgramPath;
  ProgramImage Program;  // NotRead unless the image was examined
  // As FileSizeOf and GetVersionString give them; of the file hashed only
  // (-1 and empty when the path named another by the time they were read).
  std::int32_t FileSize = -1;
  std::string CompanyName;      // possibly empty
  std::string FileDescription;  // possibly empty
  std::string ParentPath;       // the parent's file hashed, empty when none was
  HashRead Parent;
};

// The answer to a request, read through the platform given.
[[nodiscard]] FileReadAnswer ReadRequestedFiles(FileReadPlatform& platform, const FileReadRequest& request) noexcept;

}  // namespace kavelin
