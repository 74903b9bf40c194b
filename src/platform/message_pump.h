#pragma once
// The program's one way of waiting: the thread keeps serving its window
// messages (input, painting, timers, and with them further watch ticks) while
// it waits, so the user interface stays alive.

#include <cstdint>

namespace kavelin::platform {

class MessagePump {
 public:
  virtual ~MessagePump() = default;
  // Serves every window message of the thread until the shared wait timer
  // ticks, milliseconds from now. A wait started inside another one (from a
  // message served by it) restarts the shared timer with its own interval, and
  // both return at that tick. Between messages the thread sleeps, so a wait
  // costs no processor time.
  virtual void PumpWait(std::uint32_t milliseconds) noexcept = 0;
};

}  // namespace kavelin::platform
