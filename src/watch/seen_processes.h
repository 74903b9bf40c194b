#pragma once
// The processes the watch has already seen. A PID alone does not name a
// process: Windows hands a freed PID to a later process. A PID together with
// its creation time does, so a PID listed with another creation time than the
// one seen is a new process. A creation time not known yet (0: the process is
// still starting, and Wine does not report it then) matches the time it later
// shows, so a process is not taken for new when its time appears. The set
// holds only processes that still run, so it stays the size of the process
// table.

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/processes.h"

namespace kavelin {

class SeenProcesses {
 public:
  // Everything running now counts as seen.
  void ResetTo(const std::vector<platform::ProcessEntry>& running);
  void Clear() noexcept { seen_.clear(); }
  void Add(const platform::ProcessEntry& process) { seen_[process.Pid] = process.CreationTime; }
  // True when the process was seen; then also learns its creation time if it
  // was not known when the process was seen.
  [[nodiscard]] bool Recognize(const platform::ProcessEntry& process);
  [[nodiscard]] std::size_t Size() const noexcept { return seen_.size(); }
  // Forgets every process that is not in running (they have ended).
  void KeepOnly(const std::vector<platform::ProcessEntry>& running);

 private:
  std::unordered_map<std::uint32_t, std::uint64_t> seen_;  // PID -> creation time
};

}  // namespace kavelin
