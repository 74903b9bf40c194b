#pragma once
// The window thread's one owner of what the watch hands over: the pending
// queue, the recorder of decisions and the decision prompt that presents the
// queue. The watch relay delivers the watch's decisions here, in the order
// they were made: a held process joins the queue and the prompt is brought up
// to date once for the delivery; an automatic decision is logged and
// announced as the settings let it, and so is a held process that something
// else let run. The prompt reads the queue it is made with here, erases what
// it has decided, and records its decisions through the same recorder. Every
// method runs on the window thread.

#include <string>

#include "app/learned_signers.h"
#include "log/log_record.h"
#include "log/log_store.h"
#include "notify/decision_recorder.h"
#include "notify/info_announcer.h"
#include "platform/clock.h"
#include "prompt/decision_prompt.h"
#include "prompt/prompt_view.h"
#include "rules/learned_programs.h"
#include "settings/settings.h"
#include "watch/held_processes.h"
#include "watch/pending_queue.h"
#include "watch/watch_decision.h"
#include "watch/watch_mailbox.h"

namespace kavelin {

class DecisionDesk {
 public:
  // prompt is what the prompt works with; its holds are the ones the desk
  // describes and lets go of. Decisions are written to log and announced
  // through info; settings are read at every decision, so changes made
  // meanwhile count. Everything outlives the desk.
  DecisionDesk(const PromptServices& prompt, LogStore& log, InfoAnnouncer& info, const Settings& settings,
               std::string programDirectory, PromptView& view) noexcept;
  DecisionDesk(const DecisionDesk&) = delete;
  DecisionDesk& operator=(const DecisionDesk&) = delete;

  // A delivery: every decision waiting in mailbox, in order (see Take); then
  // the prompt is shown, or told of what joined its queue, once however many
  // held processes came; then each held process found running or ended for
  // resuming since the last delivery is told, after its own decision.
  void Receive(WatchMailbox& mailbox) noexcept;
  // One decision of the watch. A held process is queued for the prompt and
  // its hold told what it is; one that cannot be queued (no memory) is let
  // run here, as no prompt would ever decide it.
  void Take(const WatchDecision& decision) noexcept;
  // A held process was found running: something else let it run, and it has
  // been stopped again. Logged and announced as an automatic result; the
  // prompt still presents it.
  void FoundRunning(const PendingProcess& process) noexcept;
  // A held process ended for being let run again and again: logged and
  // announced as an automatic result, and withdrawn from the prompt.
  void EndedForResuming(const PendingProcess& process) noexcept;

  // The prompt, for its window, the exit and the signature checks' answers.
  [[nodiscard]] DecisionPrompt& Prompt() noexcept { return prompt_; }
  [[nodiscard]] const DecisionPrompt& Prompt() const noexcept { return prompt_; }
  [[nodiscard]] const PendingQueue& Queue() const noexcept { return queue_; }
  // Where the programs learning mode lets run are remembered; none: only logged.
  void RememberLearnedIn(LearnedPrograms* learned) noexcept { learned_ = learned; }
  // Who asks for the signers of what is remembered; none: they stay unknown.
  void AskSignersWith(LearnedSigners* signers) noexcept { signers_ = signers; }

 private:
  // False when the process could not be queued.
  bool Enqueue(const WatchDecision& decision) noexcept;
  void RecordAutomatic(const WatchDecision& decision) noexcept;
  void Remember(const WatchDecision& decision);

  HeldProcesses& held_;
  platform::Clock& clock_;
  PendingQueue queue_;
  DecisionRecorder recorder_;
  // After the queue and the recorder, which it is made with.
  DecisionPrompt prompt_;
  LearnedPrograms* learned_ = nullptr;
  LearnedSigners* signers_ = nullptr;
  bool presentDue_ = false;
};

}  // namespace kavelin
