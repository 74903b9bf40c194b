/*
 * Declares the Windows queries about the running process: debug privilege, elevation, user
 * account, process id and command line.
 */
#pragma once
#include "platform/own_process.h"

namespace kavelin::platform::win32 {

class Win32OwnProcess final : public OwnProcess {
 public:
  bool EnableDebugPrivilege() noexcept override;
  bool Elevated() noexcept override;
  bool UserAccount(std::string& account) noexcept override;
  std::uint32_t Id() noexcept override;
  bool CommandLine(std::string& line) noexcept override;
};

}  // namespace kavelin::platform::win32
