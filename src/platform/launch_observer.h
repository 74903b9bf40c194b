#pragma once
// Told around every program Kavelin has the system start for it, so that the
// watch can tell Kavelin's own child from a program that only names Kavelin as
// its parent, without guessing how long the starting call may take.

#include <cstdint>

namespace kavelin::platform {

class LaunchObserver {
 public:
  virtual ~LaunchObserver() = default;
  // Before the call that may create a process.
  virtual void Launching() noexcept = 0;
  // After it returned: the process it created, as that call reported it, or
  // pid 0 when it created none (or none Kavelin can name).
  virtual void Launched(std::uint32_t pid, std::uint64_t creationTime) noexcept = 0;
};

}  // namespace kavelin::platform
