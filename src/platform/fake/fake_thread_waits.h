#pragma once
// Wait chains for host tests: each thread waits on what the test says; a
// thread it said nothing of is one the system does not tell about.

#include <cstdint>
#include <map>
#include <vector>

#include "platform/thread_waits.h"

namespace kavelin::platform::fake {

class FakeThreadWaits final : public ThreadWaits {
 public:
  WaitChainAnswer ProcessesWaitedOn(std::uint32_t threadId, std::vector<std::uint32_t>& processes) noexcept override {
    ++Asked;
    const auto found = Chains.find(threadId);
    if (found == Chains.end()) return WaitChainAnswer::NotTold;
    try {
      processes = found->second;
    } catch (...) {
      return WaitChainAnswer::NotTold;
    }
    return WaitChainAnswer::Told;
  }
  std::map<std::uint32_t, std::vector<std::uint32_t>> Chains;
  int Asked = 0;
};

}  // namespace kavelin::platform::fake
