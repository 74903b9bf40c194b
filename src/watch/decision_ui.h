#pragma once
// The two windows the watch hands its results to: the decision prompt, which
// presents the pending queue, and the information pop-up, which announces an
// automatic decision.

#include "notify/info_announcer.h"

namespace kavelin {

class DecisionUi : public InfoAnnouncer {
 public:
  // Opens the decision prompt when it is not open, and presents the queue.
  virtual void PresentQueue() noexcept = 0;
  // The held process of hold has ended before its decision: the prompt
  // stops presenting it (or never does).
  virtual void Withdraw(std::uint64_t hold) noexcept = 0;
};

}  // namespace kavelin
