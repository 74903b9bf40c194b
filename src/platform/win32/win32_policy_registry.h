#pragma once
#include <array>

#include "platform/policy_registry.h"
#include "platform/win32/unique_handle.h"

namespace kavelin::platform::win32 {

// Policy keys are read in the machine's native view: Group Policy writes
// HKLM\Software\Policies there, and a 32-bit Kavelin on 64-bit Windows must
// not read the 32-bit view instead.
//
// Threads: WaitForChange from one thread only, which must live as long as
// the watch (the system ends a thread's change notifications with it).
class Win32PolicyRegistry final : public PolicyRegistry {
 public:
  RegistryStatus ReadValues(RegistryRoot root, const std::string& path,
                            std::vector<PolicyValue>& values) noexcept override;
  bool ExpandEnvironment(const std::string& text, std::string& expanded) noexcept override;
  bool WaitForChange(std::chrono::milliseconds timeout) noexcept override;

 private:
  // One of HKLM\Software\Policies and HKCU\Software\Policies, watched for any
  // change beneath, so a Kavelin key created later is seen too.
  struct Watch {
    UniqueRegistryKey Key;
    UniqueKernelHandle Changed;
  };
  bool Arm(Watch& watch, bool machine) noexcept;
  std::array<Watch, 2> watches_;
  bool armed_ = false;
};

}  // namespace kavelin::platform::win32
