#pragma once
// A thread's chain of waits through Wait Chain Traversal (Windows Vista on).
#include "platform/thread_waits.h"

namespace kavelin::platform::win32 {

class Win32ThreadWaits final : public ThreadWaits {
 public:
  WaitChainAnswer ProcessesWaitedOn(std::uint32_t threadId, std::vector<std::uint32_t>& processes) noexcept override;
};

}  // namespace kavelin::platform::win32
