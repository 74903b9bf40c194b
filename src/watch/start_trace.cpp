/*
 * Start opens the session, replacing one of the same name left running, and runs Consume on a
 * thread of its own; the trace hands each event to Delivered there, which keeps parsed starts in
 * kept_ under mutex_. The watch thread drains them with Take and may ask Hurry to flush the
 * session. Stop sets stopping_ before ending the session, so Consume can tell Kavelin's stop from
 * another program's. running_ is true from a started session until Consume returns or Stop
 * completes.
 */
#include "watch/start_trace.h"

#include <utility>

#include "common/diagnostics.h"

namespace kavelin {
namespace {

void NoteUnavailable(platform::TraceStart why, std::uint32_t error) noexcept {
  const char* what = "the process start trace cannot be had; new processes are seen by the process table alone";
  if (why == platform::TraceStart::Denied) {
    what = "the process start trace needs administrator rights; new processes are seen by the process table alone";
  } else if (why == platform::TraceStart::Unavailable) {
    what = "this system has no process start trace; new processes are seen by the process table alone";
  }
  diagnostics::Note({.Source = "trace", .What = what, .SystemError = error});
}

}  // namespace

bool StartTrace::Start() noexcept {
  // A repeated Start never reopens the session; it only reports whether the first still runs.
  if (started_) return Running();
  started_ = true;
  std::uint32_t error = 0;
  platform::TraceStart started = trace_.StartSession(name_, error);
  if (started == platform::TraceStart::AlreadyRunning) {
    // Left by a run of Kavelin that died (nothing else takes this name):
    // its events would reach no one, so it is stopped and made anew.
    if (trace_.StopSession(name_)) {
      diagnostics::Note({.Source = "trace", .What = "stopped the process start trace an earlier run left running"});
    }
    // Cleared so a failure note carries only the second attempt's error.
    error = 0;
    started = trace_.StartSession(name_, error);
  }
  if (started != platform::TraceStart::Started) {
    NoteUnavailable(started, error);
    return false;
  }
  // Set before the thread exists, so Consume's closing store of false can never be overwritten by
  // this one.
  running_.store(true, std::memory_order_release);
  try {
    thread_ = std::thread([this] { Consume(); });
  } catch (...) {
    running_.store(false, std::memory_order_release);
    (void)trace_.StopSession(name_);
    diagnostics::Note({.Source = "trace",
                       .What = "starting the trace's thread failed; new processes are seen by "
                               "the process table alone"});
    return false;
  }
  return true;
}

void StartTrace::Stop() noexcept {
  if (!started_) return;
  started_ = false;
  if (thread_.joinable()) {
    // Set before StopSession, so Consume, which reads it once its call returns, counts the end as
    // Kavelin's.
    stopping_.store(true, std::memory_order_release);
    // Stopping the session ends the consumer's call.
    (void)trace_.StopSession(name_);
    thread_.join();
  }
  running_.store(false, std::memory_order_release);
}

void StartTrace::Consume() noexcept {
  std::uint32_t error = 0;
  const bool consumed = trace_.Consume(name_, *this, error);
  if (stopping_.load(std::memory_order_acquire)) {
    // Kavelin stopped it (perhaps before it could be opened): nothing to tell.
  } else if (!consumed) {
    diagnostics::Note({.Source = "trace",
                       .What = "the process start trace could not be read; new processes are seen by the process "
                               "table alone",
                       .SystemError = error});
  } else {
    diagnostics::Note({.Source = "trace",
                       .What = "the process start trace was stopped by another program; new processes are seen by "
                               "the process table alone"});
  }
  running_.store(false, std::memory_order_release);
}

void StartTrace::Delivered(const platform::TraceEvent& event) noexcept {
  try {
    std::optional<ProcessStartEvent> start =
        ReadProcessStart(event.Id, event.Version, event.CreatorPid, event.UserData);
    if (!start) return;
    const std::lock_guard lock(mutex_);
    // The cap bounds memory while the watch does not take; an overflowing start is only counted
    // and reported at the next Take.
    if (kept_.size() >= kMostKept) {
      ++dropped_;
      return;
    }
    kept_.push_back(std::move(*start));
  } catch (...) {
    // A start that fails to parse or to be kept counts as a drop too.
    const std::lock_guard lock(mutex_);
    ++dropped_;
  }
}

void StartTrace::Hurry(std::uint64_t nowMs) noexcept {
  // The first call always flushes, as flushed_ starts false; after that at most every
  // kFlushEveryMs: flush at 100, a call at 115 is skipped, one at 120 flushes.
  if (!Running() || (flushed_ && nowMs - lastFlushMs_ < kFlushEveryMs)) return;
  flushed_ = true;
  lastFlushMs_ = nowMs;
  (void)trace_.FlushSession(name_);  // failing, the event comes within the second all the same
}

void StartTrace::Take(std::vector<ProcessStartEvent>& starts) {
  starts.clear();
  std::size_t dropped = 0;
  {
    const std::lock_guard lock(mutex_);
    // The swap hands the starts over in one step and gives kept_ the emptied vector; the note is
    // written after the lock is released.
    starts.swap(kept_);
    std::swap(dropped, dropped_);
  }
  if (dropped != 0) {
    diagnostics::Note(
        {.Source = "trace", .What = "process starts were dropped from the trace while the watch did not take them"});
  }
}

}  // namespace kavelin
