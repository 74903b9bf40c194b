#pragma once
// The trace of process starts, as the watch reads it. The session's events
// are consumed on a thread of the trace's own, which reads each start from
// its bytes and keeps it for the watch thread, which takes them every round.
//
// Threads: the window thread calls Start and Stop; the trace's thread calls
// Delivered; the watch thread calls Take, Hurry and Win32Path; Running is
// read by any. The kept
// starts are under the trace's lock, which no one holds while waiting.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/process_trace.h"
#include "watch/process_start_event.h"

namespace kavelin {

// The name of Kavelin's session: a copy that died leaves it running, and the
// next start stops it by this name. Sessions are the machine's: each Windows
// session's Kavelin names its own after it (see the start-up).
inline constexpr const char* kTraceSessionName = "Kavelin Process Starts";

class StartTrace final : public platform::TraceEventSink {
 public:
  // Starts kept and not taken yet, at most: beyond it a start is dropped and counted.
  static constexpr std::size_t kMostKept = 4096;

  explicit StartTrace(platform::ProcessTrace& trace, std::string sessionName = kTraceSessionName) noexcept
      : trace_(trace), name_(std::move(sessionName)) {}
  ~StartTrace() override { Stop(); }
  StartTrace(const StartTrace&) = delete;
  StartTrace& operator=(const StartTrace&) = delete;

  // Window thread: starts the session, first stopping one of the same name
  // that an earlier run left, and the thread that consumes it. Where the
  // trace cannot be had, says so once in the diagnostics and returns false:
  // the watch then goes on by the process table alone.
  bool Start() noexcept;
  // Window thread: stops the session and waits for its thread.
  void Stop() noexcept;
  // Any thread: the session runs and its events are read.
  [[nodiscard]] bool Running() const noexcept { return running_.load(std::memory_order_acquire); }
  // Watch thread: the starts delivered since the last call, in their order.
  void Take(std::vector<ProcessStartEvent>& starts);
  // The shortest time between two flushes the watch asks for.
  static constexpr std::uint64_t kFlushEveryMs = 20;
  // Watch thread, at nowMs of its steady clock: the watch waits for the word
  // on a start, so what the session holds is handed over now rather than
  // within the second; at most once every kFlushEveryMs.
  void Hurry(std::uint64_t nowMs) noexcept;
  // Watch thread: the Win32 form of an image name as the trace gives it.
  [[nodiscard]] bool Win32Path(const std::string& kernelPath, std::string& path) noexcept {
    return trace_.Win32Path(kernelPath, path);
  }

  // The trace's thread.
  void Delivered(const platform::TraceEvent& event) noexcept override;

 private:
  void Consume() noexcept;

  platform::ProcessTrace& trace_;
  const std::string name_;
  std::atomic<bool> running_{false};
  std::atomic<bool> stopping_{false};  // Stop has asked the session to end
  std::mutex mutex_;
  std::vector<ProcessStartEvent> kept_;
  std::size_t dropped_ = 0;        // not kept for want of room, not told yet
  bool started_ = false;           // window thread only
  std::uint64_t lastFlushMs_ = 0;  // watch thread only
  bool flushed_ = false;           // watch thread only
  std::thread thread_;
};

}  // namespace kavelin
