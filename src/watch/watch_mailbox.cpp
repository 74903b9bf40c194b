/*
 * A bounded queue of decisions under one mutex: the watch thread adds with Decided, the window
 * thread takes the oldest first with Take, and Wake calls the wake callback when one was given.
 */
#include "watch/watch_mailbox.h"

#include <utility>

namespace kavelin {

bool WatchMailbox::Decided(WatchDecision& decision) noexcept {
  try {
    const std::lock_guard lock(mutex_);
    if (waiting_.size() >= kCapacity) return false;
    waiting_.push_back(std::move(decision));
  } catch (...) {
    return false;  // out of memory: the watch hands it on again later
  }
  // Called after the lock is released, so the callback runs without holding the mutex.
  Wake();
  return true;
}

std::size_t WatchMailbox::Waiting() const noexcept {
  const std::lock_guard lock(mutex_);
  return waiting_.size();
}

void WatchMailbox::Wake() noexcept {
  if (wake_) wake_();
}

bool WatchMailbox::Take(WatchDecision& decision) noexcept {
  const std::lock_guard lock(mutex_);
  if (waiting_.empty()) return false;
  decision = std::move(waiting_.front());
  waiting_.pop_front();
  return true;
}

}  // namespace kavelin
