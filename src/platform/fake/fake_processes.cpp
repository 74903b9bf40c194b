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

bool FakeProcesses::Suspend(std::uint32_t pid) noexcept {
  Calls.push_back({ProcessCall::Kind::Suspend, pid});
  FakeProcess* process = Openable(pid);
  if (process == nullptr) return false;
  ++process->SuspendCount;
  return true;
}

bool FakeProcesses::Resume(std::uint32_t pid) noexcept {
  Calls.push_back({ProcessCall::Kind::Resume, pid});
  FakeProcess* process = Openable(pid);
  if (process == nullptr) return false;
  if (process->SuspendCount > 0) --process->SuspendCount;
  return true;
}

bool FakeProcesses::Terminate(std::uint32_t pid, std::uint32_t exitCode) noexcept {
  Calls.push_back({ProcessCall::Kind::Terminate, pid, exitCode});
  if (Openable(pid) == nullptr) return false;
  End(pid);
  return true;
}

}  // namespace kavelin::platform::fake
