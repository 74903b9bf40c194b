#pragma once
#include <cstdint>
#include <string>

#include "platform/own_process.h"

namespace kavelin::platform::fake {

class FakeOwnProcess final : public OwnProcess {
 public:
  bool EnableDebugPrivilege() noexcept override {
    ++PrivilegeRequests;
    return PrivilegeGranted;
  }
  std::uint32_t Id() noexcept override { return Pid; }
  bool CommandLine(std::string& line) noexcept override {
    if (!HasCommandLine) return false;
    line = Line;
    return true;
  }

  std::uint32_t Pid = 4242;
  std::string Line = "\"C:\\Kavelin\\Kavelin.exe\"";
  bool HasCommandLine = true;
  bool PrivilegeGranted = true;
  int PrivilegeRequests = 0;
};

}  // namespace kavelin::platform::fake
