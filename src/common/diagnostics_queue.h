#pragma once
// Hands every diagnostics line to a thread of its own, which writes it to
// Diagnostics.txt. A thread that notes (one that holds processes, the stall
// relief under the holds' lock, the window thread) only formats the line and
// queues it: a file another program holds up (an oplock never
// acknowledged, a slow share) delays the diagnostics, never the noting
// thread. The queue is bounded: a line that finds it full is dropped and
// counted, and the count is written once the file takes lines again.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "common/diagnostics.h"
#include "common/diagnostics_file.h"
#include "platform/clock.h"

namespace kavelin {

class DiagnosticsQueue final : public diagnostics::Sink {
 public:
  static constexpr std::size_t kDefaultCapacity = 256;

  // Starts the thread. file is written only on it; clock is read on whichever
  // thread notes. Both must outlive this queue.
  DiagnosticsQueue(DiagnosticsFile& file, platform::Clock& clock, std::size_t capacity = kDefaultCapacity);
  // Writes the lines still queued, then ends the thread. A write under way is
  // waited for.
  ~DiagnosticsQueue() override;
  DiagnosticsQueue(const DiagnosticsQueue&) = delete;
  DiagnosticsQueue& operator=(const DiagnosticsQueue&) = delete;

  // Never waits for the file: the lock it takes is held by the thread only
  // to pick up what is queued.
  void Write(const diagnostics::Event& event) noexcept override;
  // Waits, at most timeout, until every line queued before the call is
  // written (or dropped by the file). True when it is.
  [[nodiscard]] bool Flush(std::chrono::milliseconds timeout) noexcept;

 private:
  void Run() noexcept;

  DiagnosticsFile& file_;
  platform::Clock& clock_;
  const std::size_t capacity_;
  std::mutex mutex_;
  std::condition_variable wake_;     // lines or the stop, for the thread
  std::condition_variable written_;  // lines done, for Flush
  std::deque<std::string> lines_;
  std::uint64_t dropped_ = 0;  // lines that found the queue full, not told yet
  std::uint64_t queued_ = 0;   // lines queued so far
  std::uint64_t done_ = 0;     // of those, how many the thread has handed to the file
  bool stopping_ = false;
  std::thread thread_;  // last: starts once everything above is ready
};

}  // namespace kavelin
