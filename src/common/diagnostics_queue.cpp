#include "common/diagnostics_queue.h"

#include <utility>
#include <vector>

#include "platform/this_thread.h"

namespace kavelin {

DiagnosticsQueue::DiagnosticsQueue(DiagnosticsFile& file, platform::Clock& clock, std::size_t capacity)
    : file_(file), clock_(clock), capacity_(capacity == 0 ? 1 : capacity), thread_([this] { Run(); }) {}

DiagnosticsQueue::~DiagnosticsQueue() {
  try {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  } catch (...) {
    // The lock itself failed: the thread is not told to stop, and the join below may wait for good.
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void DiagnosticsQueue::Write(const diagnostics::Event& event) noexcept {
  // The line is made here, on the thread that failed, so that its time and
  // thread are the failure's and not the writer's.
  try {
    std::string line = DiagnosticsLine(clock_.LocalTime(), platform::CurrentThreadId(), event);
    {
      const std::lock_guard lock(mutex_);
      if (lines_.size() >= capacity_) {
        ++dropped_;
        return;
      }
      lines_.push_back(std::move(line));
      ++queued_;
    }
    wake_.notify_one();
  } catch (...) {
    // No memory for the line: there is nowhere to tell it.
  }
}

bool DiagnosticsQueue::Flush(std::chrono::milliseconds timeout) noexcept {
  try {
    std::unique_lock lock(mutex_);
    const std::uint64_t wanted = queued_;
    return written_.wait_for(lock, timeout, [&] { return done_ >= wanted; });
  } catch (...) {
    return false;
  }
}

void DiagnosticsQueue::Run() noexcept {
  try {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return !lines_.empty() || dropped_ != 0 || stopping_; });
      if (lines_.empty() && dropped_ == 0) return;  // stopping, and everything is written
      std::vector<std::string> batch(std::make_move_iterator(lines_.begin()), std::make_move_iterator(lines_.end()));
      lines_.clear();
      const std::uint64_t dropped = std::exchange(dropped_, 0);
      const std::uint64_t serial = queued_;
      lock.unlock();
      for (const std::string& line : batch) file_.AppendLine(line);
      if (dropped != 0) {
        // Told after the lines that made it, on the writer's own thread.
        const std::string what = std::to_string(dropped) + " lines dropped: the queue was full";
        file_.AppendLine(
            DiagnosticsLine(clock_.LocalTime(), platform::CurrentThreadId(), {.Source = "diagnostics", .What = what}));
      }
      lock.lock();
      done_ = serial;
      written_.notify_all();
    }
  } catch (...) {
    // The thread's boundary: no more lines are written in this run.
  }
}

}  // namespace kavelin
