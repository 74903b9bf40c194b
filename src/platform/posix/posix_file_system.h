#pragma once
// The host's real disk, for benchmarks and tools that run on Linux. Paths are
// used as they are given. The read-only attribute is the owner's write
// permission bit, and a file without it is refused for writing even to root,
// as Windows refuses it.
#include "platform/file_system.h"

namespace kavelin::platform::posix {

class PosixFileSystem final : public FileSystem {
 public:
  std::unique_ptr<File> Open(const std::string& path, FileAccess access, FileCreation creation) noexcept override;
  // No sharing modes here: opened for reading like any other file.
  ProgramFileOpen OpenProgramFile(const std::string& path, std::unique_ptr<File>& file) noexcept override;
  bool PathExists(const std::string& path) noexcept override;
  bool GetAttributes(const std::string& path, std::uint32_t& attributes) noexcept override;
  bool SetAttributes(const std::string& path, std::uint32_t attributes) noexcept override;
  bool MakeDirectory(const std::string& path) noexcept override;
  bool RemoveEmptyDirectory(const std::string& path) noexcept override;
  bool MoveReplacing(const std::string& from, const std::string& to) noexcept override;
};

}  // namespace kavelin::platform::posix
