#pragma once
#include "platform/clock.h"

namespace kavelin::platform::fake {

// A clock that shows whatever time the test sets.
class FakeClock final : public Clock {
 public:
  SystemTime LocalTime() noexcept override { return Now; }
  SystemTime Now{};
};

}  // namespace kavelin::platform::fake
