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
  for (const Examination& exam : examining_) LetGo(exam);
  examining_.clear();
  for (const HeldProcess& process : replays_) services_.Held.Release(process.Pid);
  replays_.clear();
}

void ProcessWatch::TakeOver(const std::vector<HeldProcess>& journalled) {
  std::vector<HeldProcess> same;
  for (const HeldProcess& process : journalled) {
    std::uint64_t created = 0;
    if (process.CreationTime != 0 && services_.Processes.QueryCreationTime(process.Pid, created)) {
      if (created == process.CreationTime) same.push_back(process);
      continue;
    }
    const std::string path = GetProcessImagePath(services_.Processes, services_.Paths, process.Pid);
    if (process.PathHash != 0 && path != kNotAvailable && ImagePathHash(path) == process.PathHash) {
      same.push_back(process);
    }
  }
  services_.Held.Adopt(same);
  replays_.insert(replays_.end(), same.begin(), same.end());
}

void ProcessWatch::TakeReplays(std::uint64_t nowMs) {
  if (!services_.Processes.ListProcesses(running_)) return;
  for (const HeldProcess& process : replays_) {
    // Taken over as this very process; the table may not show its creation time.
    const auto listed = std::find_if(running_.begin(), running_.end(), [&](const platform::ProcessEntry& e) {
      return e.Pid == process.Pid &&
             (e.CreationTime == 0 || process.CreationTime == 0 || e.CreationTime == process.CreationTime);
    });
    if (listed == running_.end()) {
      services_.Held.Forget(process.Pid);  // ended meanwhile
      continue;
    }
    known_.Add(*listed);
    Examination exam;
    exam.Process = *listed;
    if (exam.Process.CreationTime == 0) exam.Process.CreationTime = process.CreationTime;
    exam.Held = true;  // still suspended by the earlier run
    exam.FirstSeenMs = exam.NextAttemptMs = nowMs;
    examining_.push_back(exam);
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
    if (process.ParentPid == ownPid_) continue;  // started by Kavelin itself: let run unexamined
    Examination exam;
    exam.Process = process;
    exam.FirstSeenMs = exam.NextAttemptMs = nowMs;
    examining_.push_back(exam);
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

bool ProcessWatch::Advance(Examination& exam, std::uint64_t nowMs) {
  if (exam.Decision) return HandOn(exam, nowMs);
  if (!StillRunning(exam.Process)) {
    // Ended before it could be judged: nothing to let run, and its PID may
    // already name another process.
    if (exam.Held) services_.Held.Forget(exam.Process.Pid);
    return true;
  }
  if (exam.Process.CreationTime == 0) {
    // Wine lists a process that is still starting without its creation time.
    for (const platform::ProcessEntry& listed : running_) {
      if (listed.Pid == exam.Process.Pid) exam.Process.CreationTime = listed.CreationTime;
    }
    if (exam.Held) services_.Held.LearnCreationTime(exam.Process.Pid, exam.Process.CreationTime);
  }
  if (nowMs < exam.NextAttemptMs) return false;
  const std::string path = GetProcessImagePath(services_.Processes, services_.Paths, exam.Process.Pid);
  ++exam.Attempts;
  if (path == kNotAvailable) {
    if (!exam.Held && nowMs - exam.FirstSeenMs >= kHoldNamelessAfterMs) Hold(exam, {});
    if (nowMs - exam.FirstSeenMs >= kImagePathBudgetMs) {
      LetGo(exam);  // cannot be read: let run, not logged
      return true;
    }
    exam.NextAttemptMs = nowMs + ImagePathRetryDelayMs(exam.Attempts, nowMs - exam.FirstSeenMs);
    return false;
  }
  return Judge(exam, path, nowMs);
}

bool ProcessWatch::HandOn(Examination& exam, std::uint64_t nowMs) {
  if (nowMs < exam.NextAttemptMs) return false;
  WatchDecision& decision = *exam.Decision;
  decision.Process.CommandLine = GetProcessCommandLine(services_.Processes, exam.Process.Pid);
  // Empty: not readable. A process that has just started sets its command
  // line up a moment later; one that has ended never will.
  if (decision.Process.CommandLine.empty() && nowMs - exam.JudgedMs < kCommandLineWaitMs &&
      StillRunning(exam.Process)) {
    exam.NextAttemptMs = nowMs + kQuickRetryDelayMs;
    return false;
  }
  services_.Sink.Decided(std::move(decision));
  exam.Decision.reset();
  return true;
}

bool ProcessWatch::Judge(Examination& exam, const std::string& path, std::uint64_t nowMs) {
  platform::Processes& processes = services_.Processes;
  const std::uint32_t pid = exam.Process.Pid;
  // A program whose hash is not known yet is held now, before anything else
  // is asked; one known from before is judged on what is known, and held
  // only when no rule vouches for it.
  std::string hash;
  const bool known = !exam.Held && cacheHashes_ && hashes_.Cached(services_.Files, path, hash);
  if (!known) Hold(exam, path);

  const std::int32_t parentPid = GetParentPid(processes, pid);
  if (parentPid > 0 && static_cast<std::uint32_t>(parentPid) == ownPid_) {
    LetGo(exam);  // started by Kavelin itself
    return true;
  }
  const std::string parentPath =
      parentPid <= 0 ? std::string(kNotAvailable)
                     : GetProcessImagePath(processes, services_.Paths, static_cast<std::uint32_t>(parentPid));

  Outcome outcome = Outcome::Untrusted;
  if (!known) {
    outcome = Trust(path, parentPath);
  } else if (Vouches(path, hash, RuleKind::TrustedProgram)) {
    outcome = Outcome::ProgramTrusted;
  } else {
    std::string parentHash;
    const bool parentCached = parentPath != kNotAvailable && hashes_.Cached(services_.Files, parentPath, parentHash);
    if (parentCached && Vouches(parentPath, parentHash, RuleKind::TrustedParent)) {
      outcome = Outcome::ParentTrusted;
    } else {
      Hold(exam, path);
      // The program's own hash is known not to vouch: only a parent whose hash
      // is not known yet is left to ask.
      if (!parentCached && parentPath != kNotAvailable &&
          Vouches(parentPath, Md5Of(parentPath), RuleKind::TrustedParent)) {
        outcome = Outcome::ParentTrusted;
      }
    }
  }
  if (outcome != Outcome::Untrusted) LetGo(exam);  // before anything else: it has waited long enough

  WatchDecision decision;
  decision.What = outcome == Outcome::Untrusted        ? WatchDecision::Kind::Held
                  : outcome == Outcome::ProgramTrusted ? WatchDecision::Kind::ProgramTrusted
                                                       : WatchDecision::Kind::ParentTrusted;
  PendingProcess& entry = decision.Process;
  entry.ImagePath = path;
  entry.Pid = pid;
  entry.CreationTime = exam.Process.CreationTime;
  entry.ParentPath = parentPath;
  entry.ParentPid = parentPid;
  if (outcome == Outcome::Untrusted) entry.FileSize = FileSizeOf(services_.Files, path);
  entry.CompanyName = GetVersionString(services_.Files, services_.Versions, path, kCompanyName);
  entry.FileDescription = GetVersionString(services_.Files, services_.Versions, path, kFileDescription);
  decision.Time = services_.Clock.LocalTime();
  exam.Decision = std::move(decision);
  exam.JudgedMs = nowMs;
  exam.NextAttemptMs = nowMs;
  return HandOn(exam, nowMs);
}

void ProcessWatch::Hold(Examination& exam, const std::string& path) noexcept {
  if (exam.Held) return;
  // Wine lists a process that is still starting without its creation time;
  // the process itself knows it, and the journal needs it to tell this
  // process from a later one under the same PID.
  if (exam.Process.CreationTime == 0) {
    std::uint64_t created = 0;
    if (services_.Processes.QueryCreationTime(exam.Process.Pid, created)) exam.Process.CreationTime = created;
  }
  exam.Held = services_.Held.Hold(
      HeldProcess{exam.Process.Pid, exam.Process.CreationTime, path.empty() ? 0u : ImagePathHash(path)});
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

ProcessWatch::Outcome ProcessWatch::Trust(const std::string& path, const std::string& parentPath) {
  if (Vouches(path, Md5Of(path), RuleKind::TrustedProgram)) return Outcome::ProgramTrusted;
  if (parentPath != kNotAvailable && Vouches(parentPath, Md5Of(parentPath), RuleKind::TrustedParent)) {
    return Outcome::ParentTrusted;
  }
  return Outcome::Untrusted;
}

std::string ProcessWatch::Md5Of(const std::string& path) {
  return cacheHashes_ ? hashes_.Md5Of(services_.Files, path) : GetFileMd5(services_.Files, path);
}

void ProcessWatch::LetGo(const Examination& exam) noexcept {
  if (exam.Held) services_.Held.Release(exam.Process.Pid);
}

}  // namespace kavelin
