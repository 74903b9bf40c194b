#include "app/decision_desk.h"

#include <utility>

#include "common/diagnostics.h"
#include "facts/program_image.h"

namespace kavelin {
namespace {

LogMode AutomaticMode(WatchDecision::Kind kind) noexcept {
  switch (kind) {
    case WatchDecision::Kind::ProgramTrusted: return LogMode::AutoProgramRule;
    case WatchDecision::Kind::ParentTrusted: return LogMode::AutoParentRule;
    case WatchDecision::Kind::Banned: return LogMode::AutoBan;
    case WatchDecision::Kind::Unexamined: return LogMode::AutoUnexamined;
    case WatchDecision::Kind::Learned: return LogMode::AutoLearned;
    default: return LogMode::AutoNotHeld;
  }
}

}  // namespace

DecisionDesk::DecisionDesk(const PromptServices& prompt, LogStore& log, InfoAnnouncer& info, const Settings& settings,
                           std::string programDirectory, PromptView& view) noexcept
    : held_(prompt.Held),
      clock_(prompt.Clock),
      recorder_(settings, log, info),
      prompt_(prompt, queue_, recorder_, settings, std::move(programDirectory), view) {}

void DecisionDesk::Receive(WatchMailbox& mailbox) noexcept {
  WatchDecision decision;
  while (mailbox.Take(decision)) Take(decision);
  if (std::exchange(presentDue_, false)) prompt_.PresentQueue();
  // After the decisions: one found running before it was handed on is told
  // once its hold has been described.
  try {
    for (const PendingProcess& process : held_.TakeFoundRunning()) FoundRunning(process);
    for (const PendingProcess& process : held_.TakeEndedForResuming()) EndedForResuming(process);
  } catch (...) {
    // Out of memory: those held are held all the same; the telling is lost.
    diagnostics::Note({.Source = "watch", .What = "no memory to tell of processes found running or ended"});
  }
}

void DecisionDesk::Take(const WatchDecision& decision) noexcept {
  if (decision.What != WatchDecision::Kind::Held) {
    RecordAutomatic(decision);
  } else if (!Enqueue(decision)) {
    held_.Release(decision.Process.Hold);
    return;
  }
  if (decision.Process.Hold != 0) held_.Describe(decision.Process.Hold, decision.Process);
}

bool DecisionDesk::Enqueue(const WatchDecision& decision) noexcept {
  try {
    queue_.Enqueue(decision.Process);
  } catch (...) {
    // Let run by the caller: no prompt will ever show it.
    diagnostics::Note({.Source = "intake", .What = "no memory to queue a held process", .Pid = decision.Process.Pid});
    return false;
  }
  presentDue_ = true;
  return true;
}

void DecisionDesk::RecordAutomatic(const WatchDecision& decision) noexcept {
  try {
    const LogMode mode = AutomaticMode(decision.What);
    // An unexamined start's record names the process that made it, where that is not its parent.
    const auto detail = mode == LogMode::AutoUnexamined ? static_cast<std::int32_t>(decision.Process.CreatorPid) : 0;
    recorder_.Record(RecordedFacts(decision.Process), decision.Time, mode, detail);
    if (mode == LogMode::AutoLearned) Remember(decision);
  } catch (...) {
    // The watch has acted on it already and cannot take it back: the
    // process runs (or was ended), and only its record or announcement is lost.
    diagnostics::Note(
        {.Source = "intake", .What = "recording an automatic decision failed", .Pid = decision.Process.Pid});
  }
}

void DecisionDesk::Remember(const WatchDecision& decision) {
  // Only a file shown to be the program that ran can be trusted from the
  // review, as at the prompt; the log has the others.
  const PendingProcess& process = decision.Process;
  if (learned_ == nullptr || process.ImageHash.empty() || *ImageProofNote(process.Proof) != '\0') return;
  LearnedProgram seen;
  seen.Md5 = process.ImageHash;
  seen.Sha256 = process.ImageSha256;
  seen.Path = process.ImagePath;
  seen.ParentPath = process.ParentPath;
  seen.LastSeen = decision.Time;
  if (learned_->Remember(seen) && signers_ != nullptr) signers_->Ask(process);  // a failure is written down there
}

void DecisionDesk::FoundRunning(const PendingProcess& process) noexcept {
  try {
    recorder_.Record(RecordedFacts(process), clock_.LocalTime(), LogMode::AutoFoundRunning);
  } catch (...) {
    // It is held again and still presented; only its record or announcement is lost.
    diagnostics::Note({.Source = "intake", .What = "recording a process found running failed", .Pid = process.Pid});
  }
}

void DecisionDesk::EndedForResuming(const PendingProcess& process) noexcept {
  prompt_.Withdraw(process.Hold);
  try {
    recorder_.Record(RecordedFacts(process), clock_.LocalTime(), LogMode::AutoEndedResumed);
  } catch (...) {
    // It has ended all the same; only its record or announcement is lost.
    diagnostics::Note(
        {.Source = "intake", .What = "recording a process ended for resuming failed", .Pid = process.Pid});
  }
}

}  // namespace kavelin
