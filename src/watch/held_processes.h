#pragma once
// The processes Kavelin holds suspended, shared by the watch thread, which
// holds them, and the window thread, whose prompt releases them. Every hold
// and release goes through here, so a process is resumed exactly once for the
// one suspend Kavelin made, also when the stall relief has let it run briefly
// meanwhile.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/processes.h"

namespace kavelin {

struct HeldProcess {
  std::uint32_t Pid = 0;
  std::uint64_t CreationTime = 0;  // 0 when not known
  // ImagePathHash of its program's path; 0 when not known. Tells the process
  // from another under the same PID where the creation time cannot be had
  // (Wine reports none for a process held before it has started).
  std::uint32_t PathHash = 0;
  friend bool operator==(const HeldProcess&, const HeldProcess&) = default;
};

// FNV-1a of the path with ASCII letters in upper case, never 0.
[[nodiscard]] std::uint32_t ImagePathHash(const std::string& path) noexcept;

class HoldJournal;

class HeldProcesses {
 public:
  // journal, when given, is rewritten after every change of what is held.
  explicit HeldProcesses(platform::Processes& processes, HoldJournal* journal = nullptr) noexcept
      : processes_(processes), journal_(journal) {}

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
  // The creation time of a process held before the system reported it.
  void LearnCreationTime(std::uint32_t pid, std::uint64_t creationTime) noexcept;

  // Takes over the holds of an earlier run, each process already found to be
  // the very one that was held: recorded as held without suspending it again
  // (it still is). The journal then names these only.
  void Adopt(const std::vector<HeldProcess>& verified) noexcept;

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
  // Writes what is held to the journal; with mutex_ held.
  void Journal() noexcept;

  mutable std::mutex mutex_;
  platform::Processes& processes_;
  HoldJournal* journal_;
  std::vector<Entry> entries_;
};

}  // namespace kavelin
