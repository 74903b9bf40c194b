#pragma once
// Facts about, and rights of, the running Kavelin process.

#include <cstdint>
#include <string>

namespace kavelin::platform {

class OwnProcess {
 public:
  virtual ~OwnProcess() = default;
  // Enables SeDebugPrivilege in the process token, so that other users' and
  // system processes can be opened. True when the adjustment was accepted.
  [[nodiscard]] virtual bool EnableDebugPrivilege() noexcept = 0;
  [[nodiscard]] virtual std::uint32_t Id() noexcept = 0;
  // The command line as the process received it, program path included;
  // line is untouched on failure.
  [[nodiscard]] virtual bool CommandLine(std::string& line) noexcept = 0;
};

}  // namespace kavelin::platform
