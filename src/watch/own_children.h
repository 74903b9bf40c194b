#pragma once
// The processes Kavelin itself started (Explorer, to show a file), each as
// the call that created it reported it: its PID and creation time. These are
// the only processes the watch lets run unexamined. The parent a process
// names is its creator's word: any program may name Kavelin as the parent of
// what it starts, so naming it proves nothing.
//
// Written by the window thread as it starts a process, read by the watch
// thread; both through the one lock.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>

namespace kavelin {

class OwnChildren {
 public:
  // Only the most recent are kept: a child is looked for within a second of its start.
  static constexpr std::size_t kKept = 64;

  void Started(std::uint32_t pid, std::uint64_t creationTime) noexcept;
  // True when Kavelin started the process with this PID and creation time.
  // A creation time of 0 (not known) never matches.
  [[nodiscard]] bool StartedByKavelin(std::uint32_t pid, std::uint64_t creationTime) const noexcept;

 private:
  struct Child {
    std::uint32_t Pid;
    std::uint64_t CreationTime;
  };
  mutable std::mutex mutex_;
  std::deque<Child> children_;
};

}  // namespace kavelin
