/*
 * Remembers seen processes as PID to creation time; Recognize fills in a stored time of 0 from the
 * first listing that shows one, and KeepOnly rebuilds the map through Recognize.
 */
#include "watch/seen_processes.h"

namespace kavelin {

void SeenProcesses::ResetTo(const std::vector<platform::ProcessEntry>& running) {
  seen_.clear();
  for (const platform::ProcessEntry& process : running) Add(process);
}

bool SeenProcesses::Recognize(const platform::ProcessEntry& process) {
  const auto it = seen_.find(process.Pid);
  if (it == seen_.end()) return false;
  if (it->second == process.CreationTime) return true;
  if (it->second != 0) return false;  // the PID now names a later process
  it->second = process.CreationTime;
  return true;
}

void SeenProcesses::KeepOnly(const std::vector<platform::ProcessEntry>& running) {
  std::unordered_map<std::uint32_t, std::uint64_t> kept;
  kept.reserve(running.size());
  for (const platform::ProcessEntry& process : running) {
    // A PID stored with another nonzero time is left out, as is an entry listed with time 0 once a
    // time is stored.
    if (Recognize(process)) kept.emplace(process.Pid, process.CreationTime);
  }
  seen_.swap(kept);
}

}  // namespace kavelin
