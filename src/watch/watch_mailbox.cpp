#include "watch/watch_mailbox.h"

#include <vector>

#include "common/diagnostics.h"

namespace kavelin {

bool WatchMailbox::Decided(WatchDecision& decision) noexcept {
  try {
    const std::lock_guard lock(mutex_);
    if (waiting_.size() >= kCapacity) return false;
    waiting_.push_back(std::move(decision));
  } catch (...) {
    return false;  // out of memory: the watch hands it on again later
  }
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

void WatchMailbox::Deliver(DecisionReceiver& receiver, HeldProcesses& held) noexcept {
  for (;;) {
    WatchDecision decision;
    {
      const std::lock_guard lock(mutex_);
      if (waiting_.empty()) break;
      decision = std::move(waiting_.front());
      waiting_.pop_front();
    }
    if (!receiver.Take(decision)) {
      held.Release(decision.Process.Hold);
    } else if (decision.Process.Hold != 0) {
      held.Describe(decision.Process.Hold, decision.Process);
    }
  }
  receiver.Delivered();
  // After the decisions: one found running before it was handed on is told
  // once it has been described.
  try {
    for (const PendingProcess& process : held.TakeFoundRunning()) receiver.FoundRunning(process);
    for (const PendingProcess& process : held.TakeEndedForResuming()) receiver.EndedForResuming(process);
  } catch (...) {
    // Out of memory: those held are held all the same; the telling is lost.
    diagnostics::Note({.Source = "watch", .What = "no memory to tell of processes found running or ended"});
  }
}

}  // namespace kavelin
