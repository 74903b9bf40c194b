#pragma once
// A scripted process table for host tests: processes with their parents,
// creation times, image paths, command lines and threads, which start and end
// as a test says, and a record of every suspend, resume and kill made through
// a handle. A test plays the process's launcher (or anyone else) by changing
// thread suspend counts directly, as the system would for another caller.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/processes.h"

namespace kavelin::platform::fake {

struct FakeThread {
  std::uint32_t Tid = 0;
  std::uint32_t SuspendCount = 0;  // the thread runs while it is 0
  // The times its count has come down to 0 (it was let run), however that came.
  int LetRun = 0;
  // Someone else resumes it down to 0 just after its count is read, at each
  // of the next this many reads.
  int ResumedAfterCountRead = 0;
  // false: its own access rules keep Kavelin from opening it.
  bool CanOpen = true;
};

// The system's limit of a thread's suspend count.
inline constexpr std::uint32_t kFakeSuspendLimit = 127;

struct FakeProcess {
  std::uint32_t Pid = 0;
  std::uint32_t ParentPid = 0;
  std::uint64_t CreationTime = 0;
  std::string ImageName;   // what the image-name query gives; empty: nothing
  std::string ModulePath;  // what the loader data gives; empty: nothing
  // The first this many image-path attempts (both queries together) find nothing.
  int UnreadableAttempts = 0;
  std::optional<std::string> CommandLine = std::string();  // nullopt: cannot be read
  bool CanOpen = true;
  bool CanSuspend = true;    // false: opened, but the system refuses to suspend its threads
  bool CanTerminate = true;  // false: opened, but the system refuses to end it
  // Runs inside the call that ends it and waits for its end, standing for
  // that wait (a process stuck in the kernel takes a while to die); a mere
  // request to end it does not run it.
  std::function<void()> WhileEnding;
  // Whether the file at its path is the one its image was mapped from (a
  // launcher may rename the file aside and put another there).
  ImageMatch Image = ImageMatch::Same;
  NtStatus ParentQueryStatus = 0;
  std::vector<FakeThread> Threads;  // Start gives it one
  // A thread of it that runs starts another just after its threads were
  // listed, at each of the next this many listings.
  int ThreadsStartedWhileListed = 0;
  // Tells this process from any later one under the same PID; set by Start.
  std::uint64_t Serial = 0;

  // Every thread stopped (and there is one).
  [[nodiscard]] bool Stopped() const noexcept;
  // Every thread's count at 0, as if nobody had ever suspended it.
  [[nodiscard]] bool Running() const noexcept;
  // Someone else's calls, not through Kavelin's handles and not recorded: a
  // suspend of every thread, a resume of one (ResumeThread), and a resume of
  // every thread by one (NtResumeProcess).
  void SuspendThreads(std::uint32_t times = 1) noexcept;
  void ResumeThread(std::size_t index) noexcept;
  void ResumeEveryThread() noexcept;
};

struct ProcessCall {
  enum class Kind { Suspend, Resume, Terminate };
  Kind What;
  std::uint32_t Pid;
  std::uint32_t ExitCode = 0;
  friend bool operator==(const ProcessCall&, const ProcessCall&) = default;
};

class FakeProcesses final : public Processes {
 public:
  std::uint32_t CurrentProcessId() noexcept override { return OwnPid; }
  // The fake's clock ticks once for each process started. Now is after every
  // process started so far, in the tick the next one is created in, as the
  // system's clock of creation times moves in ticks.
  std::uint64_t CurrentTime() noexcept override { return clock_ + 1; }
  bool ListProcesses(std::vector<ProcessEntry>& entries) noexcept override;
  bool QueryParentPid(std::uint32_t pid, NtStatus& status, std::uint32_t& parentPid) noexcept override;
  bool QueryCreationTime(std::uint32_t pid, std::uint64_t& creationTime) noexcept override;
  bool QueryImageName(std::uint32_t pid, std::string& path) noexcept override;
  bool QueryMainModulePath(std::uint32_t pid, std::string& path) noexcept override;
  bool ReadCommandLine(std::uint32_t pid, std::string& commandLine) noexcept override;
  // What the process's Image says, whatever the file.
  ImageMatch MatchImage(std::uint32_t pid, File& file) noexcept override;
  std::unique_ptr<ProcessHandle> Open(std::uint32_t pid) noexcept override;

  // What a handle does to the very process or thread it was opened on (by
  // Serial and thread ID); each that reaches a running process is recorded in
  // Calls, a thread's suspend and resume under its process's PID.
  bool OpenThreads(std::uint64_t serial, std::vector<std::unique_ptr<ThreadHandle>>& threads, bool& allOpened) noexcept;
  bool SuspendThread(std::uint64_t serial, std::uint32_t tid, std::uint32_t& previousCount) noexcept;
  bool ResumeThread(std::uint64_t serial, std::uint32_t tid, std::uint32_t& previousCount) noexcept;
  // waitForEnd: the caller waits until the process is gone (WhileEnding runs).
  bool TerminateProcess(std::uint32_t pid, std::uint64_t serial, std::uint32_t exitCode, bool waitForEnd) noexcept;
  [[nodiscard]] FakeProcess* FindSerial(std::uint64_t serial);
  [[nodiscard]] FakeThread* FindThread(std::uint64_t serial, std::uint32_t tid);
  // Handles open now, of processes and threads.
  int OpenHandles = 0;
  // Calls of OpenThreads.
  int ThreadListings = 0;

  // Starts a process at the end of the table, created at the next tick of the
  // fake's clock (so a reused PID gets a new creation time); returns it for
  // further scripting. The reference lasts until the table changes.
  FakeProcess& Start(std::uint32_t pid, std::uint32_t parentPid, const std::string& imagePath);
  void End(std::uint32_t pid);
  // A new thread of the process (one another program creates in it, say), at
  // the count given; the reference lasts until the table changes.
  FakeThread& AddThread(std::uint32_t pid, std::uint32_t suspendCount = 0);
  // Ends one thread of the process.
  void EndThread(std::uint32_t pid, std::uint32_t tid);
  [[nodiscard]] FakeProcess* Find(std::uint32_t pid);

  std::uint32_t OwnPid = 1000;
  std::vector<FakeProcess> Table;  // in the order the system lists them
  bool ListFails = false;

  std::vector<ProcessCall> Calls;
  // Image-path attempts per PID: one attempt asks the image name and, when
  // that gives nothing, the loader data.
  std::map<std::uint32_t, int> ImageNameQueries;
  std::size_t ListCalls = 0;

 private:
  [[nodiscard]] FakeProcess* Openable(std::uint32_t pid);
  FakeThread& NewThread(FakeProcess& process, std::uint32_t suspendCount);
  std::uint64_t clock_ = 0;
  std::uint64_t serials_ = 0;
  std::uint32_t tids_ = 50'000;
};

}  // namespace kavelin::platform::fake
