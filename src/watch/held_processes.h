#pragma once
// The processes Kavelin holds suspended, shared by the watch thread, which
// holds them, and the window thread, whose prompt releases them. Every hold
// and release goes through here, so a process is resumed exactly once for the
// one suspend Kavelin made, also when the stall relief has let it run briefly
// meanwhile.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/processes.h"

namespace kavelin {

struct HeldProcess {
  std::uint32_t Pid = 0;
  std::uint64_t CreationTime = 0;  // 0 when not known
  friend bool operator==(const HeldProcess&, const HeldProcess&) = default;
};

class HeldProcesses {
 public:
  explicit HeldProcesses(platform::Processes& processes) noexcept : processes_(processes) {}

  // Suspends the process and records it; false (nothing recorded) when it
  // cannot be opened or has ended.
  [[nodiscard]] bool Hold(const HeldProcess& process) noexcept;
  // Ends Kavelin's hold on the process: resumes it, unless the stall relief
  // has it running at this moment. A PID not held is resumed all the same, as
  // the prompt always did.
  void Release(std::uint32_t pid) noexcept;
  // Forgets the process without touching it: it was ended, or it has ended
  // and its PID may belong to another process by now.
  void Forget(std::uint32_t pid) noexcept;

  // The stall relief: lets every held process run, then holds again each that
  // is still held (the prompt may have released some meanwhile).
  void LetGoBriefly() noexcept;
  void HoldAgain() noexcept;

  [[nodiscard]] std::size_t Count() const noexcept;
  [[nodiscard]] std::vector<HeldProcess> Held() const;

 private:
  struct Entry {
    HeldProcess Process;
    bool LetGo = false;  // running for the moment, by the stall relief
  };
  // The entry of pid; entries_.end() when none.
  std::vector<Entry>::iterator Find(std::uint32_t pid) noexcept;

  mutable std::mutex mutex_;
  platform::Processes& processes_;
  std::vector<Entry> entries_;
};

}  // namespace kavelin
