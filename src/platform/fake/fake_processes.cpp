#include "platform/fake/fake_processes.h"

#include <algorithm>

namespace kavelin::platform::fake {

FakeProcess* FakeProcesses::Find(std::uint32_t pid) {
  const auto it = std::find_if(Table.begin(), Table.end(), [&](const FakeProcess& p) { return p.Pid == pid; });
  return it == Table.end() ? nullptr : &*it;
}

FakeProcess* FakeProcesses::Openable(std::uint32_t pid) {
  FakeProcess* process = Find(pid);
  return process != nullptr && process->CanOpen ? process : nullptr;
}

FakeProcess& FakeProcesses::Start(std::uint32_t pid, std::uint32_t parentPid, const std::string& imagePath) {
  FakeProcess process;
  process.Pid = pid;
  process.ParentPid = parentPid;
  process.CreationTime = ++clock_;
  process.Serial = ++serials_;
  process.ImageName = imagePath;
  process.ModulePath = imagePath;
  process.CommandLine = "\"" + imagePath + "\"";
  Table.push_back(std::move(process));
  return Table.back();
}

void FakeProcesses::End(std::uint32_t pid) {
  std::erase_if(Table, [&](const FakeProcess& p) { return p.Pid == pid; });
}

bool FakeProcesses::ListProcesses(std::vector<ProcessEntry>& entries) noexcept {
  ++ListCalls;
  if (ListFails) return false;
  entries.clear();
  for (const FakeProcess& p : Table) entries.push_back({p.Pid, p.ParentPid, p.CreationTime});
  return true;
}

bool FakeProcesses::QueryCreationTime(std::uint32_t pid, std::uint64_t& creationTime) noexcept {
  const FakeProcess* process = Openable(pid);
  if (process == nullptr || process->CreationTime == 0) return false;
  creationTime = process->CreationTime;
  return true;
}

bool FakeProcesses::QueryParentPid(std::uint32_t pid, NtStatus& status, std::uint32_t& parentPid) noexcept {
  const FakeProcess* process = Openable(pid);
  if (process == nullptr) return false;
  status = process->ParentQueryStatus;
  if (status >= 0) parentPid = process->ParentPid;
  return true;
}

bool FakeProcesses::QueryImageName(std::uint32_t pid, std::string& path) noexcept {
  const int attempt = ++ImageNameQueries[pid];
  const FakeProcess* process = Openable(pid);
  if (process == nullptr || attempt <= process->UnreadableAttempts || process->ImageName.empty()) return false;
  path = process->ImageName;
  return true;
}

bool FakeProcesses::QueryMainModulePath(std::uint32_t pid, std::string& path) noexcept {
  const FakeProcess* process = Openable(pid);
  if (process == nullptr || ImageNameQueries[pid] <= process->UnreadableAttempts || process->ModulePath.empty()) {
    return false;
  }
  path = process->ModulePath;
  return true;
}

bool FakeProcesses::ReadCommandLine(std::uint32_t pid, std::string& commandLine) noexcept {
  const FakeProcess* process = Openable(pid);
  if (process == nullptr || !process->CommandLine) return false;
  commandLine = *process->CommandLine;
  return true;
}

namespace {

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
  bool CreationTime(std::uint64_t& creationTime) noexcept override {
    const FakeProcess* process = processes_.FindSerial(serial_);
    if (process == nullptr || process->CreationTime == 0) return false;
    creationTime = process->CreationTime;
    return true;
  }
  bool Suspend() noexcept override { return processes_.SuspendProcess(pid_, serial_); }
  bool Resume() noexcept override { return processes_.ResumeProcess(pid_, serial_); }
  bool Terminate(std::uint32_t exitCode) noexcept override {
    return processes_.TerminateProcess(pid_, serial_, exitCode);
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

std::unique_ptr<ProcessHandle> FakeProcesses::Open(std::uint32_t pid) noexcept {
  const FakeProcess* process = Openable(pid);
  if (process == nullptr) return nullptr;
  return std::make_unique<FakeProcessHandle>(*this, pid, process->Serial);
}

bool FakeProcesses::SuspendProcess(std::uint32_t pid, std::uint64_t serial) noexcept {
  FakeProcess* process = FindSerial(serial);
  if (process == nullptr) return false;
  Calls.push_back({ProcessCall::Kind::Suspend, pid});
  if (!process->CanSuspend) return false;
  ++process->SuspendCount;
  return true;
}

bool FakeProcesses::ResumeProcess(std::uint32_t pid, std::uint64_t serial) noexcept {
  FakeProcess* process = FindSerial(serial);
  if (process == nullptr) return false;
  Calls.push_back({ProcessCall::Kind::Resume, pid});
  if (!process->CanSuspend) return false;
  if (process->SuspendCount > 0) --process->SuspendCount;
  return true;
}

bool FakeProcesses::TerminateProcess(std::uint32_t pid, std::uint64_t serial, std::uint32_t exitCode) noexcept {
  const FakeProcess* process = FindSerial(serial);
  if (process == nullptr) return true;  // ended already
  Calls.push_back({ProcessCall::Kind::Terminate, pid, exitCode});
  if (!process->CanTerminate) return false;
  const std::uint64_t ended = process->Serial;
  std::erase_if(Table, [&](const FakeProcess& p) { return p.Serial == ended; });
  return true;
}

}  // namespace kavelin::platform::fake
