#pragma once
// The window thread's half of the watch: it takes the watch's decisions in
// the order they were made. A held process joins the pending queue and the
// decision prompt is shown; an automatic decision is logged and announced as
// the settings let it, and so is a held process that something else let run.
// The pending queue it keeps is the one the decision prompt reads and
// erases. Every method runs on the window thread.

#include "log/log_record.h"
#include "log/log_store.h"
#include "notify/decision_recorder.h"
#include "platform/clock.h"
#include "prompt/prompt_queue.h"
#include "app/learned_signers.h"
#include "rules/learned_programs.h"
#include "settings/settings.h"
#include "watch/decision_receiver.h"
#include "watch/decision_ui.h"
#include "watch/pending_queue.h"
#include "watch/watch_decision.h"

namespace kavelin {

class DecisionIntake final : public DecisionReceiver, public PromptQueue {
 public:
  // settings are read at every decision, so changes made meanwhile count;
  // clock gives the time of what is found rather than decided.
  DecisionIntake(const Settings& settings, LogStore& log, DecisionUi& ui, platform::Clock& clock) noexcept
      : ui_(ui), clock_(clock), recorder_(settings, log, ui) {}

  // False when a held process could not be queued: no prompt will ever
  // release it, so the caller must.
  [[nodiscard]] bool Take(const WatchDecision& decision) noexcept override;
  // A held process was found running: something else let it run, and it
  // has been stopped again. Logged and announced as an automatic result; the
  // prompt still presents it.
  void FoundRunning(const PendingProcess& process) noexcept override;
  // A held process ended for being let run again and again: logged and
  // announced as an automatic result, and withdrawn from the prompt.
  void EndedForResuming(const PendingProcess& process) noexcept override;
  // The prompt is shown (or told of what joined its queue) once after a
  // delivery, however many held processes it brought.
  void Delivered() noexcept override;

  // The queue as the prompt reads it.
  [[nodiscard]] const PendingQueue& Pending() const noexcept override { return queue_; }
  // The prompt has decided every queued process: the queue is erased and
  // PendingLast kept.
  void WorkedOff() noexcept override { queue_.Erase(); }
  void Taken(std::int32_t index) noexcept override { queue_.DropBefore(index); }
  // The same queue, for whoever holds the intake itself.
  [[nodiscard]] const PendingQueue& Queue() const noexcept { return queue_; }
  // Where the programs learning mode lets run are remembered; none: only logged.
  void RememberLearnedIn(LearnedPrograms* learned) noexcept { learned_ = learned; }
  // Who asks for the signers of what is remembered; none: they stay unknown.
  void AskSignersWith(LearnedSigners* signers) noexcept { signers_ = signers; }

 private:
  void Announce(const PendingProcess& process, const platform::SystemTime& time, LogMode mode);
  void Remember(const WatchDecision& decision);

  DecisionUi& ui_;
  platform::Clock& clock_;
  DecisionRecorder recorder_;
  PendingQueue queue_;
  LearnedPrograms* learned_ = nullptr;
  LearnedSigners* signers_ = nullptr;
  bool presentDue_ = false;
};

}  // namespace kavelin
