/*
 * Check, run by the relief's thread, first ends a finished let-go by holding again, then tracks
 * whether processes are held and times the silence since the window thread's last Beat. From that
 * silence it either lets processes run, asks for a beat, or does nothing.
 * LetGoWhatTheWindowThreadWaitsOn chooses what runs, from the wait chain and the starters when the
 * system tells them. NoteStallEnded publishes the stall's length for TakeEndedStall, and DueInMs
 * tells the thread how long it may sleep before Check has work.
 */
#include "watch/stall_relief.h"

#include <algorithm>
#include <string>
#include <vector>

#include "common/diagnostics.h"

namespace kavelin {

bool StallRelief::Check(std::uint64_t nowMs) noexcept {
  if (lettingGo_) {
    // While a let-go lasts, Check judges nothing, and the processes are held again before any
    // silence is measured.
    if (nowMs - letGoAt_ < kLetGoMs) return false;
    held_.HoldAgain();
    lettingGo_ = false;
  }
  const bool holding = held_.Count() > 0;
  if (!holding) {
    holding_ = false;
    return false;
  }
  if (!holding_) {
    // The window thread had nothing to answer until now: its silence so far says nothing.
    holding_ = true;
    lastBeat_.store(nowMs, std::memory_order_relaxed);
    lastRequest_ = nowMs;
    return true;
  }
  const std::uint64_t lastBeat = lastBeat_.load(std::memory_order_relaxed);
  // The std::min turns a beat stamped after nowMs by the window thread into 0 ms of silence
  // instead of a wrapped difference; e.g. nowMs 5000, lastBeat 3900 gives 1100 >= 1000, so it is
  // silent.
  const bool silent = nowMs - std::min(nowMs, lastBeat) >= kStallMs;
  if (!silent && stalled_) {
    NoteStallEnded(nowMs);
    // Any beat ends the stall, and the per-stall notes and relief count reset so the next stall
    // notes afresh.
    stalled_ = fileWaitNoted_ = unheldWaitNoted_ = false;
    stallReliefs_ = 0;
  }
  if (silent && !stalled_) {
    stalled_ = true;
    // The start is the last beat, not nowMs, so the length covers the whole silence: last beat
    // 3900, answer at 6000, gives 2100 ms.
    stallSince_ = lastBeat;
  }
  // lastRelief_ spaces reliefs kStallMs apart: after one at 5000, the next can come at 6000 at the
  // earliest.
  if (silent && nowMs - lastRelief_ >= kStallMs) {
    if (windowFiles_ != nullptr && windowFiles_->Waiting()) {
      if (!fileWaitNoted_) {
        fileWaitNoted_ = true;
        diagnostics::Note({.Source = "relief",
                           .What = "the window thread has waited on a file for a second: held programs stay held"});
      }
      // lastRelief_ is left alone here, so every Check during the silence asks again whether the
      // file wait goes on.
      return false;
    }
    if (!LetGoWhatTheWindowThreadWaitsOn()) {
      lastRelief_ = nowMs;  // asked again a second later
      return false;
    }
    lettingGo_ = true;
    letGoAt_ = lastRelief_ = nowMs;
    ++reliefs_;
    return false;
  }
  // A beat is requested every kBeatRequestMs while holding, so a live window thread refreshes
  // lastBeat_ well inside kStallMs.
  if (nowMs - lastRequest_ >= kBeatRequestMs) {
    lastRequest_ = nowMs;
    return true;
  }
  return false;
}

void StallRelief::AddStartedByStartersAmong(const std::vector<std::uint32_t>& waitedOn,
                                            std::vector<std::uint32_t>& letRun) {
  SystemStarters& starters = *windowWaits_.Starters;
  std::vector<std::uint32_t> startersWaitedOn;
  // Each StartsForOthers asks the system, so the starters are picked out once before the held list
  // is walked.
  for (const std::uint32_t pid : waitedOn) {
    if (starters.StartsForOthers(pid)) startersWaitedOn.push_back(pid);
  }
  if (startersWaitedOn.empty()) return;
  // The parent each held process recorded, asked outside the holds' lock:
  // the system is asked about each starter, which may take a moment.
  for (const HeldProcess& process : held_.Held()) {
    const bool started =
        std::find(startersWaitedOn.begin(), startersWaitedOn.end(), process.ParentPid) != startersWaitedOn.end();
    // MadeBefore keeps a starter that took a dead parent's PID from claiming that parent's
    // children.
    if (started && starters.MadeBefore(process.ParentPid, process.CreationTime)) letRun.push_back(process.Pid);
  }
}

bool StallRelief::LetGoWhatTheWindowThreadWaitsOn() noexcept {
  std::vector<std::uint32_t> waitedOn;
  // Only a Told answer names processes; no ThreadWaits, or any other answer, lets every held
  // process run.
  const bool told =
      windowWaits_.Waits != nullptr &&
      windowWaits_.Waits->ProcessesWaitedOn(windowWaits_.ThreadId, waitedOn) == platform::WaitChainAnswer::Told;
  if (!told) {
    if (stallReliefs_++ == 0) {
      diagnostics::Note({.Source = "relief",
                         .What = "the window thread has not answered for a second: held programs let run a moment"});
    }
    held_.LetGoBriefly();
    return true;
  }
  std::vector<std::uint32_t> letRun = waitedOn;
  if (windowWaits_.Starters != nullptr) {
    try {
      AddStartedByStartersAmong(waitedOn, letRun);
    } catch (...) {
      letRun = waitedOn;  // what it waits on itself is still let run
    }
  }
  // Nothing on the list was let run: returning false leaves lettingGo_ unset, and Check sets
  // lastRelief_ so the chain is asked again a second later.
  if (held_.LetGoBriefly(letRun) == 0) {
    if (!unheldWaitNoted_) {
      unheldWaitNoted_ = true;
      diagnostics::Note({.Source = "relief",
                         .What = "the window thread has not answered for a second and waits on no held program: "
                                 "held programs stay held"});
    }
    return false;
  }
  if (stallReliefs_++ == 0) {
    diagnostics::Note({.Source = "relief",
                       .What = "the window thread has not answered for a second and waits on a held program: "
                               "that one let run a moment"});
  }
  return true;
}

void StallRelief::NoteStallEnded(std::uint64_t nowMs) noexcept {
  // Told to the user only when held programs were let run for it: a wait on
  // a file let none run, and is in the diagnostics.
  const std::uint64_t lasted = stallReliefs_ > 0 ? nowMs - std::min(nowMs, stallSince_) : 0;
  std::uint64_t untold = endedStallMs_.load();
  // On failure compare_exchange_weak reloads untold, and the loop stops once the stored value is
  // at least lasted, keeping the longest stall since the last TakeEndedStall.
  while (lasted > untold && !endedStallMs_.compare_exchange_weak(untold, lasted)) {
  }
  // Building the string can throw; the fallback note drops only the count.
  try {
    const std::string what =
        "the window thread answers again; held programs were let run " + std::to_string(stallReliefs_) + " times";
    diagnostics::Note({.Source = "relief", .What = what});
  } catch (...) {
    diagnostics::Note({.Source = "relief", .What = "the window thread answers again"});
  }
}

std::uint64_t StallRelief::DueInMs(std::uint64_t nowMs) const noexcept {
  // Time left in the let-go, at least 1 so that 0 keeps meaning never: letGoAt_ 5000, nowMs 5030
  // gives 70.
  if (lettingGo_) return std::max<std::uint64_t>(1, kLetGoMs - std::min(kLetGoMs, nowMs - letGoAt_));
  if (!holding_) return 0;
  // An overdue request clamps to 0 and then to 1: lastRequest_ 5000, nowMs 5250 gives 1.
  return std::max<std::uint64_t>(1, kBeatRequestMs - std::min(kBeatRequestMs, nowMs - lastRequest_));
}

}  // namespace kavelin
