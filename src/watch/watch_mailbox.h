#pragma once
// Decisions on their way from the watch thread to the window thread. It holds
// at most kCapacity: past that the watch keeps what it would hand on (a held
// process stays held, under the stall relief) until the window thread has
// taken some, so a stuck window thread cannot make Kavelin's memory grow.

#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

#include "watch/watch_decision.h"

namespace kavelin {

class WatchMailbox final : public WatchSink {
 public:
  static constexpr std::size_t kCapacity = 1024;

  // wake asks the window thread to call Deliver soon; it must not wait for
  // it (a posted message). Called on the watch thread and the relief's.
  explicit WatchMailbox(std::function<void()> wake) : wake_(std::move(wake)) {}

  // Watch thread: false when full, the decision then left untouched.
  bool Decided(WatchDecision& decision) noexcept override;
  // Window thread: moves the oldest waiting decision into decision; false
  // (decision untouched) when none waits. What becomes of it is the taker's.
  [[nodiscard]] bool Take(WatchDecision& decision) noexcept;
  // The relief's thread: asks the window thread to answer (a beat for the stall relief).
  void Wake() noexcept;
  // Any thread.
  [[nodiscard]] std::size_t Waiting() const noexcept;

 private:
  mutable std::mutex mutex_;
  std::deque<WatchDecision> waiting_;
  std::function<void()> wake_;
};

}  // namespace kavelin
