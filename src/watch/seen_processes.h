#pragma once
// The processes the watch has already seen. A PID alone does not name a
// process: Windows hands a freed PID to a later process. A PID together with
// its creation time does, so that is the key. The set holds only processes
// that still run, so it stays the size of the process table.

#include <cstddef>
#include <cstdint>
#include <unordered_set>
#include <vector>

#include "platform/processes.h"

namespace kavelin {

class SeenProcesses {
 public:
  // Everything running now counts as seen.
  void ResetTo(const std::vector<platform::ProcessEntry>& running);
  void Clear() noexcept { seen_.clear(); }
  void Add(const platform::ProcessEntry& process) { seen_.insert(KeyOf(process)); }
  [[nodiscard]] bool Contains(const platform::ProcessEntry& process) const { return seen_.count(KeyOf(process)) != 0; }
  [[nodiscard]] std::size_t Size() const noexcept { return seen_.size(); }
  // Forgets every process that is not in running (they have ended).
  void KeepOnly(const std::vector<platform::ProcessEntry>& running);

 private:
  struct Key {
    std::uint32_t Pid;
    std::uint64_t CreationTime;
    friend bool operator==(const Key&, const Key&) = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& key) const noexcept {
      const std::uint64_t mixed = key.CreationTime * 0x9E3779B97F4A7C15ull ^ key.Pid;
      return std::hash<std::uint64_t>{}(mixed);
    }
  };
  static Key KeyOf(const platform::ProcessEntry& process) noexcept { return {process.Pid, process.CreationTime}; }

  std::unordered_set<Key, KeyHash> seen_;
};

}  // namespace kavelin
