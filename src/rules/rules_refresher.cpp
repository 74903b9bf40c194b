/*
 * Runs a background loop that waits one period or for a stop, refreshes the store outside the
 * lock, and repeats. Start and Stop reach it through stop_, running_ and one condition variable,
 * all under mutex_.
 */
#include "rules/rules_refresher.h"

#include "common/diagnostics.h"

namespace kavelin {

bool RulesRefresher::Start() noexcept {
  try {
    {
      const std::lock_guard lock(mutex_);
      // Set before the thread exists, so a Stop or Running straight after Start sees it running.
      stop_ = false;
      running_ = true;
    }
    thread_ = std::thread([this] { Run(); });
    return true;
  } catch (...) {
    const std::lock_guard lock(mutex_);
    running_ = false;
    diagnostics::Note({.Source = "rules", .What = "starting the thread that reads the rules again failed"});
    return false;
  }
}

bool RulesRefresher::Stop(std::chrono::milliseconds patience) noexcept {
  if (!thread_.joinable()) return true;
  std::unique_lock lock(mutex_);
  stop_ = true;
  changed_.notify_all();
  if (!changed_.wait_for(lock, patience, [this] { return !running_; })) {
    lock.unlock();
    // A refresh stuck on the file: the process's end ends it.
    diagnostics::Note({.Source = "rules", .What = "reading the rules again did not end; left to the exit"});
    thread_.detach();
    return false;
  }
  lock.unlock();
  thread_.join();
  return true;
}

void RulesRefresher::Run() noexcept {
  std::unique_lock lock(mutex_);
  while (!stop_) {
    if (changed_.wait_for(lock, period_, [this] { return stop_; })) break;
    // Unlocked so that Stop can set stop_ and wait while a refresh is slow.
    lock.unlock();
    (void)rules_.RefreshIfChanged();
    lock.lock();
  }
  running_ = false;
  changed_.notify_all();
}

}  // namespace kavelin
