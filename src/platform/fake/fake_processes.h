#pragma once
// A scripted process table for host tests: processes with their parents,
// creation times, image paths and command lines, which start and end as a
// test says, and a record of every suspend, resume and kill.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/processes.h"

namespace kavelin::platform::fake {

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
  bool CanSuspend = true;    // false: opened, but the system refuses to suspend it
  bool CanTerminate = true;  // false: opened, but the system refuses to end it
  NtStatus ParentQueryStatus = 0;
  int SuspendCount = 0;  // suspends minus resumes, as the system counts them
  // Tells this process from any later one under the same PID; set by Start.
  std::uint64_t Serial = 0;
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
  // The fake's clock ticks once for each process started.
  std::uint64_t CurrentTime() noexcept override { return clock_; }
  bool ListProcesses(std::vector<ProcessEntry>& entries) noexcept override;
  bool QueryParentPid(std::uint32_t pid, NtStatus& status, std::uint32_t& parentPid) noexcept override;
  bool QueryCreationTime(std::uint32_t pid, std::uint64_t& creationTime) noexcept override;
  bool QueryImageName(std::uint32_t pid, std::string& path) noexcept override;
  bool QueryMainModulePath(std::uint32_t pid, std::string& path) noexcept override;
  bool ReadCommandLine(std::uint32_t pid, std::string& commandLine) noexcept override;
  std::unique_ptr<ProcessHandle> Open(std::uint32_t pid) noexcept override;

  // What a handle does to the very process it was opened on (by Serial);
  // each that reaches a running process is recorded in Calls.
  bool SuspendProcess(std::uint32_t pid, std::uint64_t serial) noexcept;
  bool ResumeProcess(std::uint32_t pid, std::uint64_t serial) noexcept;
  bool TerminateProcess(std::uint32_t pid, std::uint64_t serial, std::uint32_t exitCode) noexcept;
  [[nodiscard]] FakeProcess* FindSerial(std::uint64_t serial);
  // Handles open now.
  int OpenHandles = 0;

  // Starts a process at the end of the table, created at the next tick of the
  // fake's clock (so a reused PID gets a new creation time); returns it for
  // further scripting. The reference lasts until the table changes.
  FakeProcess& Start(std::uint32_t pid, std::uint32_t parentPid, const std::string& imagePath);
  void End(std::uint32_t pid);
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
  std::uint64_t clock_ = 0;
  std::uint64_t serials_ = 0;
};

}  // namespace kavelin::platform::fake
