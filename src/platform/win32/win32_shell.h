#pragma once
#include <cstdint>
#include <functional>

#include "platform/shell.h"

namespace kavelin::platform::win32 {

class Win32Shell final : public Shell {
 public:
  // Told the PID and creation time of every process the shell starts for
  // Kavelin, as the creating call reports them, before Execute returns.
  using StartedProcess = std::function<void(std::uint32_t pid, std::uint64_t creationTime)>;
  explicit Win32Shell(StartedProcess started = {}) : started_(std::move(started)) {}

  bool StartExplorer(const std::string& parameters) noexcept override;

 private:
  StartedProcess started_;
};

}  // namespace kavelin::platform::win32
