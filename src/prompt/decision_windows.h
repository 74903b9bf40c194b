#pragma once
// What the watch hands its results to: an untrusted process to the decision
// prompt, an automatic decision to the information pop-up.

#include "notify/info_announcer.h"
#include "prompt/decision_prompt.h"
#include "watch/decision_ui.h"

namespace kavelin {

class DecisionWindows final : public DecisionUi {
 public:
  explicit DecisionWindows(InfoAnnouncer& info) noexcept : info_(info) {}
  // The prompt is made after the watch that feeds it, so it joins later.
  void Attach(DecisionPrompt& prompt) noexcept { prompt_ = &prompt; }

  void PresentQueue() noexcept override {
    if (prompt_ != nullptr) prompt_->PresentQueue();
  }
  void Withdraw(std::uint64_t hold) noexcept override {
    if (prompt_ != nullptr) prompt_->Withdraw(hold);
  }
  void ShowInfo(const LogRecord& record) noexcept override { info_.ShowInfo(record); }

 private:
  InfoAnnouncer& info_;
  DecisionPrompt* prompt_ = nullptr;
};

}  // namespace kavelin
