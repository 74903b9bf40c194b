#include "watch/watch_tick.h"

#include "rules/rule_record.h"
#include "watch/file_facts.h"
#include "watch/file_size.h"
#include "watch/process_control.h"
#include "watch/process_facts.h"

namespace kavelin {
namespace {

constexpr const char* kCompanyName = "CompanyName";
constexpr const char* kFileDescription = "FileDescription";

}  // namespace

ProcessWatch::ProcessWatch(WatchServices services, const Settings& settings, std::uint32_t ownPid)
    : services_(services), settings_(settings), ownPid_(ownPid) {}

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
}

void ProcessWatch::WatchTick() noexcept {
  try {
    if (!on_ || examining_ >= kMaxNestedExaminations || !services_.Processes.ListProcesses(running_)) return;
    // The first unknown process, leaving out the idle process and Kavelin
    // itself: suspending itself would stop the thread that has to resume it.
    const platform::ProcessEntry* fresh = nullptr;
    std::size_t knownRunning = 0;
    for (const platform::ProcessEntry& process : running_) {
      if (known_.Recognize(process)) {
        ++knownRunning;
      } else if (fresh == nullptr && process.Pid != 0 && process.Pid != ownPid_) {
        fresh = &process;
      }
    }
    // Some known processes have ended: forget them, so the set stays the
    // size of the process table however many processes come and go.
    if (knownRunning < known_.Size()) known_.KeepOnly(running_);
    if (fresh == nullptr) return;
    const platform::ProcessEntry process = *fresh;
    known_.Add(process);
    struct Examining {
      int& count;
      explicit Examining(int& c) : count(++c) {}
      ~Examining() { --count; }
    } examining(examining_);
    Examine(process);
  } catch (...) {
    // The process stays seen and runs on unexamined; the next tick goes on.
  }
}

void ProcessWatch::Examine(const platform::ProcessEntry& process) {
  platform::Processes& processes = services_.Processes;
  const std::uint32_t pid = process.Pid;
  const std::int32_t parentPid = GetParentPid(processes, pid);
  if (parentPid > 0 && static_cast<std::uint32_t>(parentPid) == ownPid_) return;  // started by Kavelin itself

  // May wait up to about five seconds, serving messages (and nested ticks).
  const std::string path = WaitForImagePath(processes, services_.Paths, services_.Pump, pid);
  const std::string parentPath = parentPid <= 0 ? std::string(kNotAvailable)
                                                : GetProcessImagePath(processes, services_.Paths,
                                                                      static_cast<std::uint32_t>(parentPid));
  if (path == kNotAvailable) return;  // cannot be read: let run, not logged

  const Outcome outcome = Judge(path, parentPath);
  if (outcome == Outcome::Untrusted) {
    Hold(process, parentPid, path, parentPath);
  } else {
    LetRun(outcome, pid, path, parentPath);
  }
}

ProcessWatch::Outcome ProcessWatch::Judge(const std::string& path, const std::string& parentPath) {
  // An empty hash (file missing, unreadable or empty) matches no rule: it is
  // not looked up, so that no rule stored without a hash can vouch for it.
  const auto matches = [&](const std::string& file, RuleKind kind) {
    const std::string hash = GetFileMd5(services_.Files, file);
    if (hash.empty()) return false;
    RuleRecord query;
    query.Path.Assign(file);
    query.Hash.Assign(hash);
    query.Kind = static_cast<std::int32_t>(kind);
    return services_.Rules.FindRule(query);
  };
  if (matches(path, RuleKind::TrustedProgram)) return Outcome::ProgramTrusted;
  if (parentPath != kNotAvailable && matches(parentPath, RuleKind::TrustedParent)) return Outcome::ParentTrusted;
  return Outcome::Untrusted;
}

void ProcessWatch::LetRun(Outcome outcome, std::uint32_t pid, const std::string& path,
                          const std::string& parentPath) {
  const std::string commandLine = GetProcessCommandLine(services_.Processes, pid);
  const auto mode = static_cast<std::int32_t>(outcome == Outcome::ProgramTrusted ? LogMode::AutoProgramRule
                                                                                  : LogMode::AutoParentRule);
  if (DecisionPassesFilter(settings_.Logger, settings_.LoggerType, mode)) {
    logBuffer_.ImagePath.Assign(path);
    logBuffer_.CommandLine.Assign(commandLine);
    logBuffer_.ParentPath.Assign(parentPath);
    logBuffer_.Time = services_.Clock.LocalTime();
    logBuffer_.CompanyName.Assign(GetVersionString(services_.Files, services_.Versions, path, kCompanyName));
    logBuffer_.FileDescription.Assign(
        GetVersionString(services_.Files, services_.Versions, path, kFileDescription));
    logBuffer_.Mode = mode;
    logBuffer_.Detail = 0;
    services_.Log.WriteLog(logBuffer_);
  }
  if (DecisionPassesFilter(settings_.ShowMessage, settings_.MessageType, mode)) {
    // The pop-up shows only these fields; the others keep what they held.
    logBuffer_.Time = services_.Clock.LocalTime();
    logBuffer_.ImagePath.Assign(path);
    logBuffer_.CommandLine.Assign(commandLine);
    logBuffer_.ParentPath.Assign(parentPath);
    logBuffer_.Mode = mode;
    services_.Ui.ShowInfo(logBuffer_);
  }
}

void ProcessWatch::Hold(const platform::ProcessEntry& process, std::int32_t parentPid, const std::string& path,
                        const std::string& parentPath) {
  const std::uint32_t pid = process.Pid;
  // Suspended before the remaining facts are read: they take a while, and an
  // untrusted program should run free no longer than it must. A process that
  // has ended meanwhile is queued all the same.
  SuspendOrResume(services_.Processes, pid, true);
  try {
    PendingProcess entry;
    entry.ImagePath = path;
    entry.CommandLine = GetProcessCommandLine(services_.Processes, pid);
    entry.Pid = pid;
    // Wine lists a process that is still starting without its creation time.
    entry.CreationTime = process.CreationTime != 0 ? process.CreationTime : ListedCreationTime(pid);
    entry.ParentPath = parentPath;
    entry.ParentPid = parentPid;
    entry.FileSize = FileSizeOf(services_.Files, path);
    entry.CompanyName = GetVersionString(services_.Files, services_.Versions, path, kCompanyName);
    entry.FileDescription = GetVersionString(services_.Files, services_.Versions, path, kFileDescription);
    queue_.Enqueue(std::move(entry));
  } catch (...) {
    // Not queued, so no prompt would ever release it: let it run.
    SuspendOrResume(services_.Processes, pid, false);
    throw;
  }
  services_.Ui.ShowMonitor();
}

std::uint64_t ProcessWatch::ListedCreationTime(std::uint32_t pid) {
  std::vector<platform::ProcessEntry> running;
  if (!services_.Processes.ListProcesses(running)) return 0;
  for (const platform::ProcessEntry& listed : running) {
    if (listed.Pid == pid) return listed.CreationTime;
  }
  return 0;
}

}  // namespace kavelin
