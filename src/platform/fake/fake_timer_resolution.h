#pragma once
// The system timer for host tests: how many fine periods are asked for now.

#include "platform/timer_resolution.h"

namespace kavelin::platform::fake {

class FakeTimerResolution final : public TimerResolution {
 public:
  bool BeginFine() noexcept override {
    if (!Grants) return false;
    ++FineRequests;
    return true;
  }
  void EndFine() noexcept override { --FineRequests; }
  bool Grants = true;
  int FineRequests = 0;
};

}  // namespace kavelin::platform::fake
