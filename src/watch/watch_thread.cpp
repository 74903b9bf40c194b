#include "watch/watch_thread.h"

#include <algorithm>
#include <chrono>
#include <vector>

namespace kavelin {

void WatchMailbox::Decided(WatchDecision decision) noexcept {
  try {
    const std::lock_guard lock(mutex_);
    waiting_.push_back(std::move(decision));
  } catch (...) {
    return;  // out of memory: the process stays in HeldProcesses for the stall relief
  }
  Wake();
}

void WatchMailbox::Wake() noexcept {
  if (wake_) wake_();
}

void WatchMailbox::Deliver(DecisionIntake& intake, HeldProcesses& held) noexcept {
  for (;;) {
    WatchDecision decision;
    {
      const std::lock_guard lock(mutex_);
      if (waiting_.empty()) return;
      decision = std::move(waiting_.front());
      waiting_.pop_front();
    }
    if (!intake.Take(decision)) held.Release(decision.Process.Pid);
  }
}

std::uint64_t WatchThread::NowMs() noexcept {
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
}

bool WatchThread::Start() noexcept {
  try {
    thread_ = std::thread([this] { Run(); });
    return true;
  } catch (...) {
    return false;
  }
}

void WatchThread::Stop() noexcept {
  {
    const std::lock_guard lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void WatchThread::Request(Switch what) noexcept {
  std::unique_lock lock(mutex_);
  if (!thread_.joinable() || stop_) {
    // No thread: switch here, so that protection still follows the switch.
    lock.unlock();
    what == Switch::On ? watch_.SwitchOn() : watch_.SwitchOff();
    return;
  }
  request_ = what;
  changed_.notify_all();
  changed_.wait(lock, [this] { return request_ == Switch::None || stop_; });
}

void WatchThread::Run() noexcept {
  std::unique_lock lock(mutex_);
  while (!stop_) {
    if (request_ != Switch::None) {
      request_ == Switch::On ? watch_.SwitchOn() : watch_.SwitchOff();
      request_ = Switch::None;
      changed_.notify_all();
    }
    lock.unlock();
    const std::uint64_t now = NowMs();
    std::uint64_t wait = watch_.WatchTick(now);
    if (relief_.Check(NowMs())) mailbox_.Wake();
    if (const std::uint64_t due = relief_.DueInMs(NowMs()); due != 0) wait = std::min(wait, due);
    lock.lock();
    changed_.wait_for(lock, std::chrono::milliseconds(wait), [this] { return stop_ || request_ != Switch::None; });
  }
}

}  // namespace kavelin
