#include "watch/watch_thread.h"

#include <algorithm>
#include <chrono>
#include <random>
#include <vector>

#include "common/diagnostics.h"

namespace kavelin {
namespace {

// A seed no other program can read: the system's random source where it
// answers, else the clock, which a launcher knows only roughly.
std::uint32_t KeepHeldSeed() noexcept {
  try {
    return std::random_device{}();
  } catch (...) {
    return static_cast<std::uint32_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count());
  }
}

}  // namespace

std::uint64_t WatchThread::NowMs() noexcept {
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
}

bool WatchThread::Start() noexcept {
  try {
    thread_ = std::thread([this] { Run(); });
    reliefThread_ = std::thread([this] { RunRelief(); });
    return true;
  } catch (...) {
    // The system would not start a thread: the caller is told and goes on without them.
    diagnostics::Note({.Source = "watch", .What = "starting the watch threads failed"});
    Stop();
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
  if (reliefThread_.joinable()) reliefThread_.join();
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
    const std::uint64_t start = NowMs();
    const std::uint64_t wait = watch_.WatchTick(start);
    watchRounds_.Took(start, NowMs());
    lock.lock();
    changed_.wait_for(lock, std::chrono::milliseconds(wait), [this] { return stop_ || request_ != Switch::None; });
  }
}

void WatchThread::RunRelief() noexcept {
  // Asked at least this often while nothing is held: a hold can begin at any round.
  constexpr std::uint64_t kIdleCheckMs = 50;
  std::minstd_rand jitter(KeepHeldSeed());
  std::uniform_int_distribution<std::uint64_t> keepWait(kKeepHeldMinMs, kKeepHeldMs);
  std::unique_lock lock(mutex_);
  while (!stop_) {
    lock.unlock();
    const std::uint64_t start = NowMs();
    bool wake = relief_.Check(start);
    if (held_.KeepHeld()) wake = true;  // the window thread tells the user
    checkRounds_.Took(start, NowMs());
    if (wake) mailbox_.Wake();
    const std::uint64_t due = relief_.DueInMs(NowMs());
    std::uint64_t wait = due == 0 ? kIdleCheckMs : std::min(due, kIdleCheckMs);
    if (held_.Count() > 0) wait = std::min(wait, keepWait(jitter));
    lock.lock();
    changed_.wait_for(lock, std::chrono::milliseconds(wait), [this] { return stop_; });
  }
}

}  // namespace kavelin
