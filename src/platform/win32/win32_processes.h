#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/processes.h"

namespace kavelin::platform::win32 {

class Win32Processes final : public Processes {
 public:
  std::uint32_t CurrentProcessId() noexcept override;
  std::uint64_t CurrentTime() noexcept override;
  bool ListProcesses(std::vector<ProcessEntry>& entries) noexcept override;
  bool QueryParentPid(std::uint32_t pid, NtStatus& status, std::uint32_t& parentPid) noexcept override;
  bool QueryCreationTime(std::uint32_t pid, std::uint64_t& creationTime) noexcept override;
  bool QueryImageName(std::uint32_t pid, std::string& path) noexcept override;
  bool QueryMainModulePath(std::uint32_t pid, std::string& path) noexcept override;
  bool ReadCommandLine(std::uint32_t pid, std::string& commandLine) noexcept override;
  ImageMatch MatchImage(std::uint32_t pid, File& file) noexcept override;
  std::unique_ptr<ProcessHandle> Open(std::uint32_t pid) noexcept override;

 private:
  // The process table is asked for up to a hundred times a second: its
  // buffer is kept and only ever grows.
  std::vector<std::byte> table_;
};

}  // namespace kavelin::platform::win32
