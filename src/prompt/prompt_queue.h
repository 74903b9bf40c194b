#pragma once
// The pending queue as the decision prompt sees it: it reads entries by its
// own index and tells the owner when it has decided every one.

#include "watch/pending_queue.h"

namespace kavelin {

class PromptQueue {
 public:
  virtual ~PromptQueue() = default;
  [[nodiscard]] virtual const PendingQueue& Pending() const noexcept = 0;
  // Every queued process is decided: the queue may be erased.
  virtual void WorkedOff() noexcept = 0;
  // The entries below index are taken (copied for presenting): they may go.
  virtual void Taken(std::int32_t index) noexcept = 0;
};

}  // namespace kavelin
