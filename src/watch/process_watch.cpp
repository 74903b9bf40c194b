#include "watch/process_watch.h"

#include <algorithm>

#include "common/diagnostics.h"
#include "rules/rule_record.h"
#include "watch/process_facts.h"

namespace kavelin {
namespace {

constexpr std::uint32_t kLongestRetryDelayMs = 100;
constexpr std::uint64_t kQuickImagePathMs = 1000;
// A process still without a path this long after it was first seen is held
// while it is asked further: it may be running by then.
constexpr std::uint64_t kHoldNamelessAfterMs = 100;

}  // namespace

std::uint32_t ImagePathRetryDelayMs(std::uint32_t attempts, std::uint64_t sinceFirstSeenMs) noexcept {
  // A new process reports its path once the system has set it up, a moment
  // that the process waits for held: look again soon and often (1, 2, 4, then
  // every 4 ms) through its first second, then every 100 ms for one that
  // takes long.
  if (sinceFirstSeenMs >= kQuickImagePathMs) return kLongestRetryDelayMs;
  if (attempts <= 1) return 1;
  return attempts == 2 ? 2 : kQuickRetryDelayMs;
}

ProcessWatch::ProcessWatch(WatchServices services, std::uint32_t ownPid, bool cacheHashes)
    : services_(services), ownPid_(ownPid), cacheHashes_(cacheHashes) {}

void ProcessWatch::SwitchOn() noexcept {
  try {
    on_ = true;
    known_.Clear();
    // Every process running now counts as seen, by the trace too.
    starts_.SwitchedOn(services_.Processes.CurrentTime());
    if (services_.Processes.ListProcesses(running_)) known_.ResetTo(running_);
  } catch (...) {
    // Called by the watch thread's loop, which has no one to tell: with
    // nothing known, every running process is looked at as new.
    diagnostics::Note({.Source = "watch", .What = "no memory to list the running processes"});
    known_.Clear();
  }
}

void ProcessWatch::SwitchOff() noexcept {
  on_ = false;
  known_.Clear();
  starts_.SwitchedOff();
  unexamined_.clear();
  for (Examination& exam : examining_) LetGo(exam);
  examining_.clear();
  for (const Replay& replay : replays_) services_.Held.Release(replay.Hold);
  replays_.clear();
}

void ProcessWatch::TakeOver(const std::vector<HeldProcess>& journalled) {
  for (const HeldProcess& process : journalled) {
    std::unique_ptr<platform::ProcessHandle> handle = services_.Processes.Open(process.Pid);
    if (!handle) continue;  // ended, or never ours to touch: nothing to tell
    std::uint64_t created = 0;
    bool same = false;
    std::string path;
    if (process.CreationTime != 0 && handle->CreationTime(created)) {
      same = created == process.CreationTime;
    } else {
      path = GetProcessImagePath(services_.Processes, services_.Paths, process.Pid);
      same = process.PathHash != 0 && path != kNotAvailable && ImagePathHash(path) == process.PathHash;
    }
    // Another process under the PID, or one that runs (a journal no earlier
    // run left): forgotten, and written down, for it stays as it is.
    if (!same) {
      diagnostics::Note({.Source = "journal",
                         .What = "a process Hold.dat names is not the one under its PID now; not taken over",
                         .Path = path,
                         .Pid = process.Pid});
      continue;
    }
    const HoldId id = services_.Held.Adopt(std::move(handle), process);
    if (id == 0) {
      diagnostics::Note({.Source = "journal",
                         .What = "a process Hold.dat names is not suspended or cannot be held; not taken over",
                         .Pid = process.Pid});
      continue;
    }
    replays_.push_back({process, id});
  }
}

void ProcessWatch::TakeReplays(std::uint64_t nowMs) {
  if (!services_.Processes.ListProcesses(running_)) return;
  for (const Replay& replay : replays_) {
    const HeldProcess& process = replay.Process;
    // Taken over as this very process; the table may not show its creation time.
    const auto listed = std::find_if(running_.begin(), running_.end(), [&](const platform::ProcessEntry& e) {
      return e.Pid == process.Pid &&
             (e.CreationTime == 0 || process.CreationTime == 0 || e.CreationTime == process.CreationTime);
    });
    if (listed == running_.end()) {
      services_.Held.Forget(replay.Hold);  // ended meanwhile
      continue;
    }
    known_.Add(*listed);
    Examination exam;
    exam.Process = *listed;
    if (exam.Process.CreationTime == 0) exam.Process.CreationTime = process.CreationTime;
    exam.Hold = replay.Hold;  // still suspended by the earlier run
    exam.EverHeld = true;
    exam.FirstSeenMs = exam.NextAttemptMs = nowMs;
    exam.SeenAt = services_.Processes.CurrentTime();
    examining_.push_back(std::move(exam));
  }
  replays_.clear();
}

std::uint32_t ProcessWatch::WatchTick(std::uint64_t nowMs) noexcept {
  if (!on_) return kPeriodMs;
  nowMs_ = nowMs;
  try {
    if (!replays_.empty()) TakeReplays(nowMs);
    TakeNewProcesses(nowMs);
  } catch (...) {
    // What was taken is held and examined below; the next round goes on.
    diagnostics::Note({.Source = "watch", .What = "taking the new processes failed"});
  }
  // Every process of the round that can be named is held before any is examined.
  for (Examination& exam : examining_) {
    try {
      Identify(exam, nowMs);
    } catch (...) {
      // Asked again next round.
      diagnostics::Note({.Source = "watch", .What = "naming a new process failed", .Pid = exam.Process.Pid});
    }
  }
  for (auto exam = examining_.begin(); exam != examining_.end();) {
    bool over = true;
    try {
      over = Advance(*exam, nowMs);
    } catch (...) {
      // Not handed on, so nobody would release it: it runs unjudged.
      diagnostics::Note({.Source = "watch", .What = "judging a process failed", .Pid = exam->Process.Pid});
      LetGo(*exam);
    }
    if (over && Tracing()) {
      // Gone before it was held or judged: it ran unexamined, and the
      // trace's word on it is recorded.
      const bool unexamined = exam->Ended && !exam->EverHeld && !exam->HandedOn;
      try {
        unexamined ? starts_.EndedUnexamined(exam->Process) : starts_.Examined(exam->Process);
      } catch (...) {
        diagnostics::Note(
            {.Source = "watch", .What = "no memory to note an examined process", .Pid = exam->Process.Pid});
      }
    }
    exam = over ? examining_.erase(exam) : exam + 1;
  }
  try {
    TakeTraced(nowMs);
  } catch (...) {
    // What the trace told waits for the next round.
    diagnostics::Note({.Source = "watch", .What = "taking the traced starts failed"});
  }
  std::uint64_t due = nowMs + kPeriodMs;
  for (const Examination& exam : examining_) due = std::min(due, exam.NextAttemptMs);
  return static_cast<std::uint32_t>(std::max<std::uint64_t>(due, nowMs + 1) - nowMs);
}

void ProcessWatch::TakeNewProcesses(std::uint64_t nowMs) {
  // Whatever was created before this moment and still runs is in the listing.
  const std::uint64_t listing = services_.Processes.CurrentTime();
  if (!services_.Processes.ListProcesses(running_)) return;
  const std::uint64_t seenAt = services_.Processes.CurrentTime();
  listedAt_ = listing;
  const bool tracing = Tracing();
  std::size_t knownRunning = 0;
  for (const platform::ProcessEntry& process : running_) {
    if (known_.Recognize(process)) {
      ++knownRunning;
      continue;
    }
    // The idle process is no process, and suspending itself would stop the
    // thread that has to resume it.
    if (process.Pid == 0 || process.Pid == ownPid_) continue;
    known_.Add(process);
    ++knownRunning;
    Examination exam;
    exam.Process = process;
    exam.FirstSeenMs = exam.NextAttemptMs = nowMs;
    exam.SeenAt = seenAt;
    if (tracing) starts_.Examining(process);
    examining_.push_back(std::move(exam));
  }
  // Some known processes have ended: forget them, so the set stays the size
  // of the process table however many processes come and go.
  if (knownRunning < known_.Size()) known_.KeepOnly(running_);
}

bool ProcessWatch::StillRunning(const platform::ProcessEntry& process) const noexcept {
  for (const platform::ProcessEntry& listed : running_) {
    if (listed.Pid != process.Pid) continue;
    return process.CreationTime == 0 || listed.CreationTime == 0 || listed.CreationTime == process.CreationTime;
  }
  return false;
}

void ProcessWatch::Identify(Examination& exam, std::uint64_t nowMs) {
  if (exam.Decision || exam.Ended || !exam.Path.empty()) return;
  if (!StillRunning(exam.Process)) {
    exam.Ended = true;
    return;
  }
  if (exam.Process.CreationTime == 0) {
    // Wine lists a process that is still starting without its creation time.
    for (const platform::ProcessEntry& listed : running_) {
      if (listed.Pid == exam.Process.Pid) exam.Process.CreationTime = listed.CreationTime;
    }
    if (exam.Hold != 0) services_.Held.LearnCreationTime(exam.Hold, exam.Process.CreationTime);
  }
  if (nowMs < exam.NextAttemptMs) return;
  const std::string path = GetProcessImagePath(services_.Processes, services_.Paths, exam.Process.Pid);
  ++exam.Attempts;
  if (path == kNotAvailable) {
    if (nowMs - exam.FirstSeenMs >= kHoldNamelessAfterMs) Hold(exam, {});
    exam.NextAttemptMs = nowMs + ImagePathRetryDelayMs(exam.Attempts, nowMs - exam.FirstSeenMs);
    return;
  }
  exam.Path = path;
  // A banned program is held like any other and ended before its own code runs.
  if (IsBanned(path)) {
    exam.Banned = true;
    Hold(exam, path);
    return;
  }
  // A program known from before whose own hash a rule vouches for is never
  // held: the cache answers only for a file that provably has not changed.
  platform::FileIdentity identity;
  if (exam.Hold == 0 && cacheHashes_ && hashes_.Knows(path) && services_.Identities.Identify(path, identity) &&
      hashes_.CachedFor(path, identity, exam.CachedHashes) &&
      Vouches(path, exam.CachedHashes, RuleKind::TrustedProgram)) {
    exam.VouchedByCache = true;
    return;
  }
  Hold(exam, path);
}

void ProcessWatch::Hold(Examination& exam, const std::string& path) noexcept {
  if (exam.Hold != 0 || exam.HoldFailed) return;
  std::unique_ptr<platform::ProcessHandle> handle = services_.Processes.Open(exam.Process.Pid);
  if (!handle) {
    exam.HoldFailed = true;
    return;
  }
  // The handle names whatever process has the PID now: it must be the one listed.
  std::uint64_t created = 0;
  if (handle->CreationTime(created)) {
    if (exam.Process.CreationTime != 0 && created != exam.Process.CreationTime) {
      exam.Ended = true;  // the one listed has ended; the newer one is taken next round
      return;
    }
    exam.Process.CreationTime = created;
  }
  exam.Hold = services_.Held.Hold(std::move(handle),
                                  HeldProcess{exam.Process.Pid, exam.Process.CreationTime,
                                              path.empty() ? 0u : ImagePathHash(path), exam.Process.ParentPid});
  exam.HoldFailed = exam.Hold == 0;
  exam.EverHeld = exam.EverHeld || exam.Hold != 0;
}

void ProcessWatch::LetGo(Examination& exam) noexcept {
  if (exam.Hold != 0) services_.Held.Release(exam.Hold);
  exam.Hold = 0;
}

}  // namespace kavelin
