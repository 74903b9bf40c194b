/*
 * Reports the fields a test sets as the running process's facts. The defaults describe an elevated
 * process whose privilege request succeeds.
 */
#pragma once
#include <cstdint>
#include <string>

#include "platform/own_process.h"

namespace kavelin::platform::fake {

class FakeOwnProcess final : public OwnProcess {
 public:
  bool EnableDebugPrivilege() noexcept override {
    // Requests are counted whether or not the privilege is granted.
    ++PrivilegeRequests;
    return PrivilegeGranted;
  }
  bool Elevated() noexcept override { return IsElevated; }
  bool UserAccount(std::string& account) noexcept override {
    // An empty Account makes the call fail.
    if (Account.empty()) return false;
    account = Account;
    return true;
  }
  std::uint32_t Id() noexcept override { return Pid; }
  bool CommandLine(std::string& line) noexcept override {
    // HasCommandLine, not an empty Line, decides failure, so an empty Line is returned as it
    // stands.
    if (!HasCommandLine) return false;
    line = Line;
    return true;
  }

  std::uint32_t Pid = 4242;
  std::string Line = "\"C:\\Kavelin\\Kavelin.exe\"";
  bool HasCommandLine = true;
  bool PrivilegeGranted = true;
  bool IsElevated = true;
  std::string Account = "PC\\user";
  int PrivilegeRequests = 0;
};

}  // namespace kavelin::platform::fake
