#pragma once
// The wait of host tests: records each wait and runs whatever a test says
// would have happened meanwhile (nested watch ticks among it).

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/message_pump.h"

namespace kavelin::platform::fake {

class FakeMessagePump final : public MessagePump {
 public:
  void PumpWait(std::uint32_t milliseconds) noexcept override {
    Waits.push_back(milliseconds);
    if (DuringWait) DuringWait(milliseconds);
  }

  std::vector<std::uint32_t> Waits;
  std::function<void(std::uint32_t milliseconds)> DuringWait;
};

}  // namespace kavelin::platform::fake
