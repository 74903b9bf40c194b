/*
 * Implements the fake process table: a vector of FakeProcess records, each stamped by Start with a
 * creation tick and a serial. The Processes queries look records up by PID, while handles hold
 * only the table, a serial and a thread ID and look their target up again on every call. A process
 * that ended, or a PID reused by a later Start, therefore makes an old handle see nothing instead
 * of the new process. Each handle counts itself in OpenHandles while it lives. Suspend, resume and
 * terminate calls that reach a live target are appended to Calls; the FakeProcess methods change
 * counts directly and record nothing.
 */
#include "platform/fake/fake_processes.h"

#include <algorithm>

namespace kavelin::platform::fake {

// A process with no threads is not stopped here, though all_of alone would give true for an empty
// list.
bool FakeProcess::Stopped() const noexcept {
  return !Threads.empty() &&
         std::all_of(Threads.begin(), Threads.end(), [](const FakeThread& t) { return t.SuspendCount > 0; });
}

// Unlike Stopped, a process with no threads counts as running, since all_of over nothing is true.
bool FakeProcess::Running() const noexcept {
  return std::all_of(Threads.begin(), Threads.end(), [](const FakeThread& t) { return t.SuspendCount == 0; });
}

// Adds times to every thread's count, capped at kFakeSuspendLimit; e.g. a count of 126 with times
// 3 ends at 127, not 129.
void FakeProcess::SuspendThreads(std::uint32_t times) noexcept {
  for (FakeThread& thread : Threads) thread.SuspendCount = std::min(kFakeSuspendLimit, thread.SuspendCount + times);
}

namespace {

// Shared by the test-side resumes and the handle resume: a count at 0 stays 0, and only the step
// that reaches 0 adds to LetRun, so a count of 2 needs two calls and adds one.
void LowerCount(FakeThread& thread) noexcept {
  if (thread.SuspendCount == 0) return;
  if (--thread.SuspendCount == 0) ++thread.LetRun;
}

}  // namespace

// The index is the thread's position in Threads; the thread Start creates is 0.
void FakeProcess::ResumeThread(std::size_t index) noexcept { LowerCount(Threads.at(index)); }

// Each thread loses one count, so a thread suspended twice is still suspended after one call.
void FakeProcess::ResumeEveryThread() noexcept {
  for (FakeThread& thread : Threads) LowerCount(thread);
}

// Returns the first entry with this PID; the pointer lasts only until Table changes, as the vector
// may move its elements.
FakeProcess* FakeProcesses::Find(std::uint32_t pid) {
  const auto it = std::find_if(Table.begin(), Table.end(), [&](const FakeProcess& p) { return p.Pid == pid; });
  return it == Table.end() ? nullptr : &*it;
}

// Null both for an absent PID and for one with CanOpen false, so every query built on it fails the
// same way in both cases.
FakeProcess* FakeProcesses::Openable(std::uint32_t pid) {
  FakeProcess* process = Find(pid);
  return process != nullptr && process->CanOpen ? process : nullptr;
}

// clock_ and serials_ both tick on each start, so a PID reused after End gets a later CreationTime
// and a different Serial. The image path fills the image name, the module path and the command
// line, which wraps it in double quotes. The one thread takes the next ID from tids_, the counter
// NewThread also uses.
FakeProcess& FakeProcesses::Start(std::uint32_t pid, std::uint32_t parentPid, const std::string& imagePath) {
  FakeProcess process;
  process.Pid = pid;
  process.ParentPid = parentPid;
  process.CreationTime = ++clock_;
  process.Serial = ++serials_;
  process.ImageName = imagePath;
  process.ModulePath = imagePath;
  process.CommandLine = "\"" + imagePath + "\"";
  process.Threads.push_back({++tids_});
  Table.push_back(std::move(process));
  return Table.back();
}

// Removes every entry with the PID; handles opened on it then find nothing by serial.
void FakeProcesses::End(std::uint32_t pid) {
  std::erase_if(Table, [&](const FakeProcess& p) { return p.Pid == pid; });
}

// Thread IDs come from one counter for all processes, starting at 50001, so none repeats within a
// table.
FakeThread& FakeProcesses::NewThread(FakeProcess& process, std::uint32_t suspendCount) {
  process.Threads.push_back({++tids_, suspendCount});
  return process.Threads.back();
}

FakeThread& FakeProcesses::AddThread(std::uint32_t pid, std::uint32_t suspendCount) {
  // Find's result is used without a check, so the PID must be in the table.
  return NewThread(*Find(pid), suspendCount);
}

void FakeProcesses::EndThread(std::uint32_t pid, std::uint32_t tid) {
  // As with AddThread, the PID must be in the table.
  std::erase_if(Find(pid)->Threads, [&](const FakeThread& t) { return t.Tid == tid; });
}

// ListCalls counts the call even when ListFails makes it fail, and on failure entries is left as
// the caller passed it.
bool FakeProcesses::ListProcesses(std::vector<ProcessEntry>& entries) noexcept {
  ++ListCalls;
  if (ListFails) return false;
  entries.clear();
  for (const FakeProcess& p : Table) entries.push_back({p.Pid, p.ParentPid, p.CreationTime});
  return true;
}

// A creation time of 0 is treated as unreadable.
bool FakeProcesses::QueryCreationTime(std::uint32_t pid, std::uint64_t& creationTime) noexcept {
  const FakeProcess* process = Openable(pid);
  if (process == nullptr || process->CreationTime == 0) return false;
  creationTime = process->CreationTime;
  return true;
}

// Returns true whenever the process can be opened; the scripted ParentQueryStatus then reports
// success or failure, and parentPid is written only for a non-negative status, as NT success codes
// are.
bool FakeProcesses::QueryParentPid(std::uint32_t pid, NtStatus& status, std::uint32_t& parentPid) noexcept {
  const FakeProcess* process = Openable(pid);
  if (process == nullptr) return false;
  status = process->ParentQueryStatus;
  if (status >= 0) parentPid = process->ParentPid;
  return true;
}

// The attempt is counted before any check, even for an unknown PID, so with UnreadableAttempts at
// 2 the first two calls fail and the third succeeds.
bool FakeProcesses::QueryImageName(std::uint32_t pid, std::string& path) noexcept {
  const int attempt = ++ImageNameQueries[pid];
  const FakeProcess* process = Openable(pid);
  if (process == nullptr || attempt <= process->UnreadableAttempts || process->ImageName.empty()) return false;
  path = process->ImageName;
  return true;
}

// Counts no attempt of its own: it reads the count QueryImageName left, so it succeeds only after
// an image-name query past the unreadable ones. operator[] adds a zero entry for a PID never
// asked.
bool FakeProcesses::QueryMainModulePath(std::uint32_t pid, std::string& path) noexcept {
  const FakeProcess* process = Openable(pid);
  if (process == nullptr || ImageNameQueries[pid] <= process->UnreadableAttempts || process->ModulePath.empty()) {
    return false;
  }
  path = process->ModulePath;
  return true;
}

// An empty string is a readable command line; only nullopt fails.
bool FakeProcesses::ReadCommandLine(std::uint32_t pid, std::string& commandLine) noexcept {
  const FakeProcess* process = Openable(pid);
  if (process == nullptr || !process->CommandLine) return false;
  commandLine = *process->CommandLine;
  return true;
}

namespace {

// Names its thread by process serial and thread ID, so it never reaches a thread of a later
// process under the same PID.
class FakeThreadHandle final : public ThreadHandle {
 public:
  FakeThreadHandle(FakeProcesses& processes, std::uint64_t serial, std::uint32_t tid) noexcept
      : processes_(processes), serial_(serial), tid_(tid) {
    ++processes_.OpenHandles;
  }
  ~FakeThreadHandle() override { --processes_.OpenHandles; }
  FakeThreadHandle(const FakeThreadHandle&) = delete;
  FakeThreadHandle& operator=(const FakeThreadHandle&) = delete;

  std::uint32_t Tid() const noexcept override { return tid_; }
  bool Suspend(std::uint32_t& previousCount) noexcept override {
    return processes_.SuspendThread(serial_, tid_, previousCount);
  }
  bool Resume(std::uint32_t& previousCount) noexcept override {
    return processes_.ResumeThread(serial_, tid_, previousCount);
  }
  // After the count is reported, a scripted ResumedAfterCountRead drops it to 0 at once, adding to
  // LetRun only if it was not already 0, so the caller's next look finds the thread running.
  bool SuspendCount(std::uint32_t& count) noexcept override {
    FakeThread* thread = processes_.FindThread(serial_, tid_);
    if (thread == nullptr) return false;
    count = thread->SuspendCount;
    if (thread->ResumedAfterCountRead > 0) {
      --thread->ResumedAfterCountRead;
      if (thread->SuspendCount != 0) ++thread->LetRun;
      thread->SuspendCount = 0;
    }
    return true;
  }
  // True once the process is gone or EndThread removed the thread.
  bool Ended() noexcept override { return processes_.FindThread(serial_, tid_) == nullptr; }

 private:
  FakeProcesses& processes_;
  std::uint64_t serial_;
  std::uint32_t tid_;
};

class FakeProcessHandle final : public ProcessHandle {
 public:
  FakeProcessHandle(FakeProcesses& processes, std::uint32_t pid, std::uint64_t serial) noexcept
      : processes_(processes), pid_(pid), serial_(serial) {
    ++processes_.OpenHandles;
  }
  ~FakeProcessHandle() override { --processes_.OpenHandles; }
  FakeProcessHandle(const FakeProcessHandle&) = delete;
  FakeProcessHandle& operator=(const FakeProcessHandle&) = delete;

  std::uint32_t Pid() const noexcept override { return pid_; }
  // Looks the process up by serial, not PID, so after End it fails instead of giving a newer
  // process's time.
  bool CreationTime(std::uint64_t& creationTime) noexcept override {
    const FakeProcess* process = processes_.FindSerial(serial_);
    if (process == nullptr || process->CreationTime == 0) return false;
    creationTime = process->CreationTime;
    return true;
  }
  bool OpenThreads(std::vector<std::unique_ptr<ThreadHandle>>& threads, bool& allOpened) noexcept override {
    return processes_.OpenThreads(serial_, threads, allOpened);
  }
  // Terminate and RequestEnd differ only in waitForEnd, so only Terminate runs WhileEnding.
  bool Terminate(std::uint32_t exitCode) noexcept override {
    return processes_.TerminateProcess(pid_, serial_, exitCode, true);
  }
  bool RequestEnd(std::uint32_t exitCode) noexcept override {
    return processes_.TerminateProcess(pid_, serial_, exitCode, false);
  }
  bool Ended() noexcept override { return processes_.FindSerial(serial_) == nullptr; }

 private:
  FakeProcesses& processes_;
  std::uint32_t pid_;
  std::uint64_t serial_;
};

}  // namespace

FakeProcess* FakeProcesses::FindSerial(std::uint64_t serial) {
  const auto it = std::find_if(Table.begin(), Table.end(), [&](const FakeProcess& p) { return p.Serial == serial; });
  return it == Table.end() ? nullptr : &*it;
}

// The file is ignored; the scripted Image is reported, or Unknown when the process cannot be
// opened.
ImageMatch FakeProcesses::MatchImage(std::uint32_t pid, File& /*file*/) noexcept {
  const FakeProcess* process = Openable(pid);
  return process == nullptr ? ImageMatch::Unknown : process->Image;
}

std::unique_ptr<ProcessHandle> FakeProcesses::Open(std::uint32_t pid) noexcept {
  const FakeProcess* process = Openable(pid);
  if (process == nullptr) return nullptr;
  return std::make_unique<FakeProcessHandle>(*this, pid, process->Serial);
}

// Each thread with CanOpen false is skipped and clears allOpened. An ended process gives an empty
// list and success.
bool FakeProcesses::OpenThreads(std::uint64_t serial, std::vector<std::unique_ptr<ThreadHandle>>& threads,
                                bool& allOpened) noexcept {
  ++ThreadListings;
  threads.clear();
  allOpened = true;
  FakeProcess* process = FindSerial(serial);
  if (process == nullptr) return true;  // an ended process has no threads left to list
  for (const FakeThread& thread : process->Threads) {
    if (!thread.CanOpen) {
      allOpened = false;
      continue;
    }
    threads.push_back(std::make_unique<FakeThreadHandle>(*this, serial, thread.Tid));
  }
  // A new thread is added after the listing, so it is missing from this one and the caller must
  // list again to see it; a process whose threads are all stopped starts none.
  if (process->ThreadsStartedWhileListed > 0 && !process->Stopped()) {
    --process->ThreadsStartedWhileListed;
    NewThread(*process, 0);
  }
  return true;
}

FakeThread* FakeProcesses::FindThread(std::uint64_t serial, std::uint32_t tid) {
  FakeProcess* process = FindSerial(serial);
  if (process == nullptr) return nullptr;
  const auto it =
      std::find_if(process->Threads.begin(), process->Threads.end(), [&](const FakeThread& t) { return t.Tid == tid; });
  return it == process->Threads.end() ? nullptr : &*it;
}

// A found thread is recorded in Calls before CanSuspend or the limit can refuse it. previousCount
// is the count before the increment: a count of 0 reports 0 and leaves 1. Whenever FindThread
// finds the thread, FindSerial has found its process, so process is not null after the check.
bool FakeProcesses::SuspendThread(std::uint64_t serial, std::uint32_t tid, std::uint32_t& previousCount) noexcept {
  const FakeProcess* process = FindSerial(serial);
  FakeThread* thread = FindThread(serial, tid);
  if (thread == nullptr) return false;
  Calls.push_back({ProcessCall::Kind::Suspend, process->Pid});
  if (!process->CanSuspend || thread->SuspendCount >= kFakeSuspendLimit) return false;
  previousCount = thread->SuspendCount++;
  return true;
}

// previousCount is the count before LowerCount, so a thread already at 0 reports 0 and stays at 0.
bool FakeProcesses::ResumeThread(std::uint64_t serial, std::uint32_t tid, std::uint32_t& previousCount) noexcept {
  const FakeProcess* process = FindSerial(serial);
  FakeThread* thread = FindThread(serial, tid);
  if (thread == nullptr) return false;
  Calls.push_back({ProcessCall::Kind::Resume, process->Pid});
  if (!process->CanSuspend) return false;
  previousCount = thread->SuspendCount;
  LowerCount(*thread);
  return true;
}

// An ended process gives success without a record. With waitForEnd, WhileEnding runs before
// CanTerminate is checked, so it runs even when the end is refused.
bool FakeProcesses::TerminateProcess(std::uint32_t pid, std::uint64_t serial, std::uint32_t exitCode,
                                     bool waitForEnd) noexcept {
  const FakeProcess* process = FindSerial(serial);
  if (process == nullptr) return true;  // ended already
  Calls.push_back({ProcessCall::Kind::Terminate, pid, exitCode});
  if (waitForEnd && process->WhileEnding) process->WhileEnding();
  if (!process->CanTerminate) return false;
  // The serial is copied first because process points into the Table that erase_if is changing.
  const std::uint64_t ended = process->Serial;
  std::erase_if(Table, [&](const FakeProcess& p) { return p.Serial == ended; });
  return true;
}

}  // namespace kavelin::platform::fake
