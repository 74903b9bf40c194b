#pragma once
// The period of the system's timer, which every wait and sleep of the process
// is rounded up to: about 15.6 ms unless a program asks for a finer one.

namespace kavelin::platform {

class TimerResolution {
 public:
  virtual ~TimerResolution() = default;
  // Asks for a period of 1 ms until EndFine; false when the system refused.
  [[nodiscard]] virtual bool BeginFine() noexcept = 0;
  // Gives back what one BeginFine that succeeded asked for.
  virtual void EndFine() noexcept = 0;
};

}  // namespace kavelin::platform
