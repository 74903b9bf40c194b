#pragma once
// Writes Hold.dat on a thread of its own. Whoever holds and releases
// processes hands over what is held and goes on at once: a write that does
// not come back (another program holds an oplock on the file and never
// acknowledges its break, or the folder is a slow network share) delays the
// journal, never a hold. Only the latest snapshot matters: one handed over
// while another still waits replaces it. A write that fails is tried again
// after retryDelay unless a newer snapshot came meanwhile, so a file locked
// for a moment does not leave the journal behind what is held.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "watch/hold_journal.h"
#include "watch/held_processes.h"

namespace kavelin {

class JournalWriter {
 public:
  static constexpr std::chrono::milliseconds kRetryDelay{1000};

  // Starts the thread; journal must outlive this writer.
  explicit JournalWriter(HoldJournal& journal, std::chrono::milliseconds retryDelay = kRetryDelay);
  // Writes the snapshot still waiting (one attempt), then ends the thread. A
  // write under way is waited for, however long it takes.
  ~JournalWriter();
  JournalWriter(const JournalWriter&) = delete;
  JournalWriter& operator=(const JournalWriter&) = delete;

  // Hands over what is held now, replacing a snapshot not written yet. Never
  // waits for I/O: the lock it takes is held by the thread only to pick up a
  // snapshot.
  void Submit(std::vector<HeldProcess> held) noexcept;
  // Waits, at most timeout, until the journal holds the latest snapshot
  // handed over before the call (or a later one). True when it does.
  [[nodiscard]] bool Flush(std::chrono::milliseconds timeout) noexcept;

 private:
  void Run() noexcept;

  HoldJournal& journal_;
  const std::chrono::milliseconds retryDelay_;
  std::mutex mutex_;
  std::condition_variable wake_;     // a snapshot or the stop, for the thread
  std::condition_variable written_;  // a snapshot on disk, for Flush
  std::optional<std::vector<HeldProcess>> pending_;
  std::uint64_t submitted_ = 0;      // snapshots handed over so far
  std::uint64_t writtenSerial_ = 0;  // how many had been handed over when the one last written was
  bool stopping_ = false;
  std::thread thread_;  // last: starts once everything above is ready
};

}  // namespace kavelin
