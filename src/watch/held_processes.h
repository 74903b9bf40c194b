#pragma once
// The processes Kavelin holds suspended, shared by the watch thread, which
// holds them, the window thread, whose prompt releases or ends them, and the
// stall relief's thread. Every hold, release and end goes through here, and
// each through the handle opened for the hold: a held process that ends
// gives its PID to the next new process, and a decision about the one must
// never reach the other. Each process is held through its threads
// (ThreadHold): letting it go removes exactly Kavelin's part of each thread's
// suspend count, also when the stall relief has let it run briefly meanwhile.
// A held process that something else lets run is stopped again by KeepHeld,
// on the stall relief's thread, and told to the window thread once. One that
// something keeps letting run (found running a second time, or Kavelin's
// part of its counts taken off at kLoweredChecks checks, or given a thread
// Kavelin cannot open) is ended there and then, without waiting for the
// user: the hold cannot be kept against it, and a program someone works to
// run before it is decided is not one to let run.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/processes.h"
#include "watch/pending_queue.h"
#include "watch/thread_hold.h"

namespace kavelin {

struct HeldProcess {
  std::uint32_t Pid = 0;
  std::uint64_t CreationTime = 0;  // 0 when not known
  // ImagePathHash of its program's path; 0 when not known. Tells the process
  // from another under the same PID where the creation time cannot be had
  // (Wine reports none for a process held before it has started).
  std::uint32_t PathHash = 0;
  // The parent the process table records; not kept in Hold.dat, and no part
  // of which process this is.
  std::uint32_t ParentPid = 0;
  friend bool operator==(const HeldProcess& a, const HeldProcess& b) noexcept {
    return a.Pid == b.Pid && a.CreationTime == b.CreationTime && a.PathHash == b.PathHash;
  }
};

// Names one hold for as long as it lasts; never used twice in a run. 0 names none.
using HoldId = std::uint64_t;

// FNV-1a of the path with ASCII letters in upper case, never 0.
[[nodiscard]] std::uint32_t ImagePathHash(const std::string& path) noexcept;

class HeldProcesses {
 public:
  // journal, when given, is handed what is held after every change of it;
  // it must not wait for the disk (see JournalWriter).
  using Journal = std::function<void(std::vector<HeldProcess>)>;
  explicit HeldProcesses(Journal journal = {}) noexcept : journal_(std::move(journal)) {}

  // Suspends every thread of the process through handle and records it. 0
  // (nothing recorded, the handle closed) when the system refuses to suspend it.
  [[nodiscard]] HoldId Hold(std::unique_ptr<platform::ProcessHandle> handle, const HeldProcess& process) noexcept;
  // Takes over the hold of an earlier run on a process already found to be
  // the very one it held: its threads keep the earlier run's part of their
  // counts as Kavelin's, topped up where something has lowered it.
  [[nodiscard]] HoldId Adopt(std::unique_ptr<platform::ProcessHandle> handle, const HeldProcess& process) noexcept;

  // Ends the hold and removes Kavelin's part from every thread (none is left
  // while the stall relief lets it run). A hold that is over already is left alone.
  void Release(HoldId id) noexcept;
  // Ends the held process and forgets it. True when it has ended (also when
  // it had ended already); false, and still held, when the system refused.
  [[nodiscard]] bool End(HoldId id, std::uint32_t exitCode) noexcept;
  // The same, but returns once the system has taken the request to end it,
  // without waiting for the process to be gone: for the thread that holds.
  [[nodiscard]] bool EndWithoutWaiting(HoldId id, std::uint32_t exitCode) noexcept;
  // The same for many at once (the user ended every waiting program): all
  // are taken out under one lock, not one lock each behind the hold checks.
  // For each id, in order, whether it has ended; those refused stay held.
  [[nodiscard]] std::vector<bool> EndManyWithoutWaiting(const std::vector<HoldId>& ids,
                                                        std::uint32_t exitCode) noexcept;
  // Forgets the hold without touching the process: it has ended.
  void Forget(HoldId id) noexcept;
  // The creation time of a process held before the system reported it.
  void LearnCreationTime(HoldId id, std::uint64_t creationTime) noexcept;
  // Releases every hold (at the exit).
  void ReleaseAll() noexcept;

  // The stall relief: lets every held process run, then holds again each that
  // is still held (the prompt may have released some meanwhile).
  void LetGoBriefly() noexcept;
  void HoldAgain() noexcept;
  // The same for only the held processes among pids; how many were let run.
  std::size_t LetGoBriefly(std::span<const std::uint32_t> pids) noexcept;

  // Checks at which Kavelin's part was taken off (found running included)
  // that end a held process.
  static constexpr int kLoweredChecks = 3;
  // The stall relief's thread, every few milliseconds: keeps every hold that
  // the relief does not let run (ThreadHold::Keep), and ends a process that
  // keeps being let run. True when the window thread has news: a held
  // process found running for the first time in its hold, or one ended.
  [[nodiscard]] bool KeepHeld() noexcept;
  // Window thread: the facts of a held process as the prompt has them, for
  // telling the user should it be found running or be ended.
  void Describe(HoldId id, const PendingProcess& process) noexcept;
  // Window thread: the described holds found running since the last call,
  // each once in its hold.
  [[nodiscard]] std::vector<PendingProcess> TakeFoundRunning();
  // Window thread: the described processes KeepHeld has ended since the last call.
  [[nodiscard]] std::vector<PendingProcess> TakeEndedForResuming();

  [[nodiscard]] bool IsHeld(HoldId id) const noexcept;
  [[nodiscard]] std::size_t Count() const noexcept;
  [[nodiscard]] std::vector<HeldProcess> Held() const;

 private:
  struct Entry {
    HoldId Id = 0;
    HeldProcess Process;
    ThreadHold Hold;
    bool LetGo = false;                   // running for the moment, by the stall relief
    bool FoundRunning = false;            // something else let it run during this hold
    bool Told = false;                    // and the window thread has been told
    int RunningChecks = 0;                // checks that found it running
    int LoweredChecks = 0;                // checks that found Kavelin's part taken off
    std::optional<PendingProcess> Facts;  // as the prompt has them; none until described
  };
  // A process KeepHeld ended, until the window thread has been told.
  struct EndedHold {
    HoldId Id = 0;
    std::optional<PendingProcess> Facts;
    bool Ending = false;  // still being ended, outside the lock; not told until it has ended
  };
  // Counts what a check found; true when entry's process is to be ended for
  // being let run.
  static bool ResumedTooOften(Entry& entry, ThreadHold::Finding finding) noexcept;
  bool EndHeld(HoldId id, std::uint32_t exitCode, bool waitForEnd) noexcept;
  // Holds entry again after ending its process failed; with mutex_ held.
  void PutBack(Entry entry) noexcept;
  HoldId Record(ThreadHold hold, const HeldProcess& process);
  // The entry of id; entries_.end() when none.
  std::vector<Entry>::iterator Find(HoldId id) noexcept;
  // Hands what is held to the journal; with mutex_ held.
  void WriteJournal() noexcept;

  mutable std::mutex mutex_;
  Journal journal_;
  std::vector<Entry> entries_;
  std::vector<EndedHold> ended_;  // oldest first; a few at most
  HoldId lastId_ = 0;
};

}  // namespace kavelin
