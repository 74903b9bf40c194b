#pragma once
#include <array>

#include "platform/policy_registry.h"
#include "platform/win32/unique_handle.h"

namespace kavelin::platform::win32 {

// Policy keys are read in the machine's native view: Group Policy writes
// HKLM\Software\Policies there, and a 32-bit Kavelin on 64-bit Windows must
// not read the 32-bit view instead.
//
// A key that cannot be watched (the machine's, missing on a bare system)
// leaves the other watched; with neither, WaitForChange reports a change
// every 30 seconds so that the policy is still read again.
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
    bool Armed = false;  // a notification is set and has not fired
  };
  // Sets the notification of the machine's (or the user's) key; tried again
  // at every wait while it fails.
  bool Arm(Watch& watch, bool machine) noexcept;
  std::array<Watch, 2> watches_;  // the machine's, the user's
  bool waitedBefore_ = false;
  // Without any watch the keys are read again this often.
  static constexpr std::chrono::milliseconds kUnwatchedReadEvery{30000};
  std::chrono::milliseconds sinceUnwatchedRead_{0};
};

}  // namespace kavelin::platform::win32
