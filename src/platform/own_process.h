#pragma once
// Facts about, and rights of, the running Kavelin process.

#include <cstdint>
#include <string>

namespace kavelin::platform {

class OwnProcess {
 public:
  virtual ~OwnProcess() = default;
  // Enables SeDebugPrivilege in the process token, so that other users' and
  // system processes can be opened. True only when the privilege is enabled
  // now: a token without it (a filtered administrator's, a standard user's)
  // gives false, although Windows accepts the request.
  [[nodiscard]] virtual bool EnableDebugPrivilege() noexcept = 0;
  // Whether the process runs with an administrator's full token: only then
  // can it open, hold and end programs started "as administrator".
  [[nodiscard]] virtual bool Elevated() noexcept = 0;
  // The logged-on user's account as DOMAIN\name; account is untouched on
  // failure.
  [[nodiscard]] virtual bool UserAccount(std::string& account) noexcept = 0;
  [[nodiscard]] virtual std::uint32_t Id() noexcept = 0;
  // The command line as the process received it, program path included;
  // line is untouched on failure.
  [[nodiscard]] virtual bool CommandLine(std::string& line) noexcept = 0;
};

}  // namespace kavelin::platform
