#pragma once
// The processes Kavelin itself started (Explorer, to show a file), each as
// the call that created it reported it: its PID and creation time. These are
// the only processes the watch lets run unexamined. The parent a process
// names is its creator's word: any program may name Kavelin as the parent of
// what it starts, so naming it proves nothing.
//
// While such a call is under way its child may already be listed, before the
// call has said which process it made: the watch then keeps every process that
// names Kavelin as its parent held, unjudged, until the call has returned.
//
// Written by the window thread as it starts a process, read by the watch
// thread; both through the one lock.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>

#include "platform/launch_observer.h"

namespace kavelin {

class OwnChildren final : public platform::LaunchObserver {
 public:
  // Only the most recent are kept: a child is looked for soon after its start.
  static constexpr std::size_t kKept = 64;

  void Launching() noexcept override;
  void Launched(std::uint32_t pid, std::uint64_t creationTime) noexcept override;
  // A start recorded without a call under way (one the caller made itself).
  void Started(std::uint32_t pid, std::uint64_t creationTime) noexcept;

  struct Standing {
    bool StartedByKavelin = false;  // Kavelin started the process with this PID and creation time
    bool LaunchUnderWay = false;    // a call of Kavelin's that starts a program has not returned yet
  };
  // Both read under the one lock, so that a call returning in between cannot
  // make its child look like a stranger. A creation time of 0 (not known)
  // never matches.
  [[nodiscard]] Standing Of(std::uint32_t pid, std::uint64_t creationTime) const noexcept;
  [[nodiscard]] bool StartedByKavelin(std::uint32_t pid, std::uint64_t creationTime) const noexcept {
    return Of(pid, creationTime).StartedByKavelin;
  }

 private:
  struct Child {
    std::uint32_t Pid;
    std::uint64_t CreationTime;
  };
  // Under the lock; false when there was no memory to keep it.
  [[nodiscard]] bool Record(std::uint32_t pid, std::uint64_t creationTime) noexcept;
  static void NoteNotRecorded(std::uint32_t pid) noexcept;
  mutable std::mutex mutex_;
  std::deque<Child> children_;
  int launches_ = 0;
};

}  // namespace kavelin
