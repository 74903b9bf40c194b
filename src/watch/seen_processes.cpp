#include "watch/seen_processes.h"

namespace kavelin {

void SeenProcesses::ResetTo(const std::vector<platform::ProcessEntry>& running) {
  seen_.clear();
  for (const platform::ProcessEntry& process : running) Add(process);
}

void SeenProcesses::KeepOnly(const std::vector<platform::ProcessEntry>& running) {
  std::unordered_set<Key, KeyHash> kept;
  kept.reserve(running.size());
  for (const platform::ProcessEntry& process : running) {
    if (Contains(process)) kept.insert(KeyOf(process));
  }
  seen_.swap(kept);
}

}  // namespace kavelin
