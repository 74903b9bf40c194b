#include "watch/watch_tick.h"

#include <algorithm>

#include "rules/rule_record.h"
#include "facts/file_facts.h"
#include "watch/file_size.h"
#include "watch/process_facts.h"

namespace kavelin {
namespace {

constexpr const char* kCompanyName = "CompanyName";
constexpr const char* kFileDescription = "FileDescription";
constexpr std::uint32_t kLongestRetryDelayMs = 100;
constexpr std::uint32_t kQuickRetryDelayMs = 4;
constexpr std::uint64_t kQuickImagePathMs = 1000;
// A process still without a path this long after it was first seen is held
// while it is asked further: it may be running by then.
constexpr std::uint64_t kHoldNamelessAfterMs = 100;
// How long a judged process's command line is waited for.
constexpr std::uint64_t kCommandLineWaitMs = 300;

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
    if (services_.Processes.ListProcesses(running_)) known_.ResetTo(running_);
  } catch (...) {
    known_.Clear();
  }
}

void ProcessWatch::SwitchOff() noexcept {
  on_ = false;
  known_.Clear();
  for (Examination& exam : examining_) LetGo(exam);
  examining_.clear();
  for (const Replay& replay : replays_) services_.Held.Release(replay.Hold);
  replays_.clear();
}

void ProcessWatch::TakeOver(const std::vector<HeldProcess>& journalled) {
  for (const HeldProcess& process : journalled) {
    std::unique_ptr<platform::ProcessHandle> handle = services_.Processes.Open(process.Pid);
    if (!handle) continue;  // ended, or never ours to touch
    std::uint64_t created = 0;
    bool same = false;
    if (process.CreationTime != 0 && handle->CreationTime(created)) {
      same = created == process.CreationTime;
    } else {
      const std::string path = GetProcessImagePath(services_.Processes, services_.Paths, process.Pid);
      same = process.PathHash != 0 && path != kNotAvailable && ImagePathHash(path) == process.PathHash;
    }
    if (!same) continue;
    const HoldId id = services_.Held.Adopt(std::move(handle), process);
    if (id != 0) replays_.push_back({process, id});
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
    exam.FirstSeenMs = exam.NextAttemptMs = nowMs;
    exam.SeenAt = services_.Processes.CurrentTime();
    examining_.push_back(std::move(exam));
  }
  replays_.clear();
}

std::uint32_t ProcessWatch::WatchTick(std::uint64_t nowMs) noexcept {
  if (!on_) return kPeriodMs;
  try {
    if (!replays_.empty()) TakeReplays(nowMs);
    TakeNewProcesses(nowMs);
  } catch (...) {
    // What was taken is held and examined below; the next round goes on.
  }
  // Every process of the round that can be named is held before any is examined.
  for (Examination& exam : examining_) {
    try {
      Identify(exam, nowMs);
    } catch (...) {
      // Asked again next round.
    }
  }
  for (auto exam = examining_.begin(); exam != examining_.end();) {
    bool over = true;
    try {
      over = Advance(*exam, nowMs);
    } catch (...) {
      LetGo(*exam);  // not handed on, so nobody would release it
    }
    exam = over ? examining_.erase(exam) : exam + 1;
  }
  std::uint64_t due = nowMs + kPeriodMs;
  for (const Examination& exam : examining_) due = std::min(due, exam.NextAttemptMs);
  return static_cast<std::uint32_t>(std::max<std::uint64_t>(due, nowMs + 1) - nowMs);
}

void ProcessWatch::TakeNewProcesses(std::uint64_t nowMs) {
  if (!services_.Processes.ListProcesses(running_)) return;
  const std::uint64_t seenAt = services_.Processes.CurrentTime();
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
  if (exam.Hold == 0 && cacheHashes_ && hashes_.Cached(services_.Files, path, exam.CachedHash) &&
      Vouches(path, exam.CachedHash, RuleKind::TrustedProgram)) {
    exam.VouchedByCache = true;
    return;
  }
  Hold(exam, path);
}

bool ProcessWatch::Advance(Examination& exam, std::uint64_t nowMs) {
  if (exam.Decision) return HandOn(exam, nowMs);
  if (exam.Ended) {
    // Ended before it could be judged: nothing to let run, and its PID may
    // already name another process.
    if (exam.Hold != 0) services_.Held.Forget(exam.Hold);
    exam.Hold = 0;
    return true;
  }
  if (exam.Path.empty()) {
    if (nowMs - exam.FirstSeenMs < kImagePathBudgetMs) return false;
    // Cannot be named: it runs, and the user is told, not left to guess.
    LetGo(exam);
    exam.Path = std::string(kNotAvailable);
    exam.Decision = Describe(exam, WatchDecision::Kind::NotHeld, ParentOf(exam));
    exam.JudgedMs = exam.NextAttemptMs = nowMs;
    return HandOn(exam, nowMs);
  }
  if (nowMs < exam.NextAttemptMs) return false;
  if (exam.HoldFailed && exam.Hold == 0 && !exam.VouchedByCache && nowMs - exam.FirstSeenMs < kHoldRetryMs) {
    exam.HoldFailed = false;
    Hold(exam, exam.Path);
    if (exam.Ended) return false;  // taken as ended next round
    if (exam.Hold == 0) {
      exam.NextAttemptMs = nowMs + kQuickRetryDelayMs;
      return false;
    }
  }
  return Judge(exam, nowMs);
}

bool ProcessWatch::HandOn(Examination& exam, std::uint64_t nowMs) {
  if (nowMs < exam.NextAttemptMs) return false;
  WatchDecision& decision = *exam.Decision;
  if (decision.Process.CommandLine.empty()) {
    decision.Process.CommandLine = GetProcessCommandLine(services_.Processes, exam.Process.Pid);
    // Empty: not readable. A process that has just started sets its command
    // line up a moment later; one that has ended never will.
    if (decision.Process.CommandLine.empty() && nowMs - exam.JudgedMs < kCommandLineWaitMs &&
        StillRunning(exam.Process)) {
      exam.NextAttemptMs = nowMs + kQuickRetryDelayMs;
      return false;
    }
  }
  if (!services_.Sink.Decided(decision)) {
    // The window thread has not taken what it was handed: this waits its
    // turn, and stays held meanwhile.
    exam.NextAttemptMs = nowMs + kPeriodMs;
    return false;
  }
  exam.Hold = 0;  // the hold, if any, is the prompt's now
  exam.Decision.reset();
  return true;
}

ProcessWatch::Parent ProcessWatch::ParentOf(const Examination& exam) {
  Parent parent;
  const std::int32_t recorded = GetParentPid(services_.Processes, exam.Process.Pid);
  if (recorded <= 0) {
    parent.Pid = recorded;
    parent.Path = std::string(kNotAvailable);
    return parent;
  }
  // The recorded parent is a PID, and a PID names whichever process has it
  // now: only a process created no later than the child can have started it.
  // Wine cannot tell the creation time of a process held before it started;
  // it was created before it was first seen, which is then the bound.
  std::uint64_t created = 0;
  const std::uint64_t child = exam.Process.CreationTime != 0 ? exam.Process.CreationTime : exam.SeenAt;
  if (child == 0 || !services_.Processes.QueryCreationTime(static_cast<std::uint32_t>(recorded), created) ||
      created > child) {
    parent.Path = std::string(kNotAvailable);
    return parent;
  }
  parent.Pid = recorded;
  parent.CreationTime = created;
  parent.Path = GetProcessImagePath(services_.Processes, services_.Paths, static_cast<std::uint32_t>(recorded));
  return parent;
}

bool ProcessWatch::Judge(Examination& exam, std::uint64_t nowMs) {
  const std::uint32_t pid = exam.Process.Pid;
  if (exam.Process.CreationTime == 0) {
    std::uint64_t created = 0;
    if (services_.Processes.QueryCreationTime(pid, created)) exam.Process.CreationTime = created;
  }
  if (services_.Children.StartedByKavelin(pid, exam.Process.CreationTime)) {
    LetGo(exam);  // started by Kavelin itself
    return true;
  }
  if (exam.Process.ParentPid == ownPid_ && nowMs - exam.FirstSeenMs < kOwnChildConfirmMs) {
    // It names Kavelin as its parent. Kavelin's record of what it started
    // may lag its start by a moment; until that has had time, it stays held.
    exam.NextAttemptMs = nowMs + kQuickRetryDelayMs;
    return false;
  }

  const Parent parent = ParentOf(exam);
  if (exam.Banned) {
    // Ended; or, where the system would not let it be held or ended, it runs
    // and the user is told so. Its command line is read first: once it has
    // ended there is none to read.
    std::string commandLine = GetProcessCommandLine(services_.Processes, exam.Process.Pid);
    const bool ended = EndBanned(exam);
    exam.Decision = Describe(exam, ended ? WatchDecision::Kind::Banned : WatchDecision::Kind::NotHeld, parent);
    exam.Decision->Process.CommandLine = commandLine.empty() ? std::string(kNotAvailable) : std::move(commandLine);
    exam.JudgedMs = exam.NextAttemptMs = nowMs;
    return HandOn(exam, nowMs);
  }
  Outcome outcome = Outcome::Untrusted;
  std::string hash = exam.CachedHash;
  std::string parentHash;
  if (exam.VouchedByCache) {
    outcome = Outcome::ProgramTrusted;
  } else {
    hash = Md5Of(exam.Path);
    if (Vouches(exam.Path, hash, RuleKind::TrustedProgram)) {
      outcome = Outcome::ProgramTrusted;
    } else if (parent.Path != kNotAvailable) {
      parentHash = Md5Of(parent.Path);
      if (Vouches(parent.Path, parentHash, RuleKind::TrustedParent)) outcome = Outcome::ParentTrusted;
    }
  }
  if (outcome != Outcome::Untrusted) LetGo(exam);  // before anything else: it has waited long enough

  const WatchDecision::Kind kind = outcome == Outcome::ProgramTrusted  ? WatchDecision::Kind::ProgramTrusted
                                   : outcome == Outcome::ParentTrusted ? WatchDecision::Kind::ParentTrusted
                                   : exam.Hold != 0                    ? WatchDecision::Kind::Held
                                                                       : WatchDecision::Kind::NotHeld;
  exam.Decision = Describe(exam, kind, parent);
  exam.Decision->Process.ImageHash = hash;
  exam.Decision->Process.ParentHash = parentHash;
  exam.JudgedMs = nowMs;
  exam.NextAttemptMs = nowMs;
  return HandOn(exam, nowMs);
}

WatchDecision ProcessWatch::Describe(const Examination& exam, WatchDecision::Kind kind, const Parent& parent) {
  WatchDecision decision;
  decision.What = kind;
  PendingProcess& entry = decision.Process;
  entry.ImagePath = exam.Path;
  entry.Pid = exam.Process.Pid;
  entry.CreationTime = exam.Process.CreationTime;
  entry.ParentPath = parent.Path;
  entry.ParentPid = parent.Pid;
  entry.ParentCreationTime = parent.CreationTime;
  entry.Hold = kind == WatchDecision::Kind::Held ? exam.Hold : 0;
  if (exam.Path != kNotAvailable) {
    if (kind == WatchDecision::Kind::Held) entry.FileSize = FileSizeOf(services_.Files, exam.Path);
    entry.CompanyName = GetVersionString(services_.Files, services_.Versions, exam.Path, kCompanyName);
    entry.FileDescription = GetVersionString(services_.Files, services_.Versions, exam.Path, kFileDescription);
  }
  decision.Time = services_.Clock.LocalTime();
  return decision;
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
  exam.Hold = services_.Held.Hold(std::move(handle), HeldProcess{exam.Process.Pid, exam.Process.CreationTime,
                                                                 path.empty() ? 0u : ImagePathHash(path)});
  exam.HoldFailed = exam.Hold == 0;
}

bool ProcessWatch::Vouches(const std::string& file, const std::string& hash, RuleKind kind) {
  // An empty hash (file missing, unreadable or empty) matches no rule: it is
  // not looked up, so that no rule stored without a hash can vouch for it.
  if (hash.empty()) return false;
  RuleRecord query;
  query.Path.Assign(file);
  query.Hash.Assign(hash);
  query.Kind = static_cast<std::int32_t>(kind);
  return services_.Rules.FindRule(query);
}

bool ProcessWatch::IsBanned(const std::string& path) {
  RuleRecord query;
  query.Path.Assign(path);
  query.Kind = static_cast<std::int32_t>(RuleKind::BannedProgram);
  return services_.Rules.FindRule(query);
}

bool ProcessWatch::EndBanned(Examination& exam) noexcept {
  if (exam.Hold == 0) return false;
  if (!services_.Held.End(exam.Hold, 0)) {
    LetGo(exam);  // kept suspended, nobody would ever let it go
    return false;
  }
  exam.Hold = 0;
  return true;
}

std::string ProcessWatch::Md5Of(const std::string& path) {
  return cacheHashes_ ? hashes_.Md5Of(services_.Files, path) : GetFileMd5(services_.Files, path);
}

void ProcessWatch::LetGo(Examination& exam) noexcept {
  if (exam.Hold != 0) services_.Held.Release(exam.Hold);
  exam.Hold = 0;
}

}  // namespace kavelin
