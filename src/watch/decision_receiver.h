#pragma once
// What the watch's decisions are handed to on the window thread. The watch
// knows only this much of the receiver, so that the mailbox between the two
// threads can live with the watch while the receiver (which logs, announces
// and queues for the prompt) lives with the program around it.

#include "watch/pending_queue.h"
#include "watch/watch_decision.h"

namespace kavelin {

class DecisionReceiver {
 public:
  virtual ~DecisionReceiver() = default;
  // False when a held process could not be queued: no prompt will ever
  // release it, so the caller must.
  [[nodiscard]] virtual bool Take(const WatchDecision& decision) noexcept = 0;
  // A held process was found running: something else let it run, and it has
  // been stopped again.
  virtual void FoundRunning(const PendingProcess& process) noexcept = 0;
  // A held process that something kept letting run has been ended without
  // waiting for its decision.
  virtual void EndedForResuming(const PendingProcess& process) noexcept = 0;
  // Every decision waiting has been taken: what shows them may be brought up
  // to date once, not once for each of a flood.
  virtual void Delivered() noexcept {}
};

}  // namespace kavelin
