#pragma once
// The thread the watch runs on. It never waits for the window thread: it
// holds and judges new processes however busy, or stuck, the windows are,
// and hands its decisions over through a mailbox (WatchMailbox) that the
// window thread empties when woken.

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "watch/held_processes.h"
#include "watch/stall_relief.h"
#include "watch/process_watch.h"
#include "watch/slow_rounds.h"
#include "watch/watch_mailbox.h"

namespace kavelin {

// Two threads: the watch's rounds, and the stall relief's own, so that a held
// process let run by the relief is held again after kLetGoMs whatever a round
// is doing. The relief's thread also keeps every hold
// (HeldProcesses::KeepHeld) while anything is held, at most kKeepHeldMs
// apart, so a held process that something else lets run is stopped again
// within that time, and the window thread is woken to tell of it. Each wait
// between two checks is drawn anew between kKeepHeldMinMs and kKeepHeldMs: a
// launcher that learns when a check came cannot know when the next one comes,
// to let its program run in between. The relief's state is touched only on
// its thread; the window thread only beats.
class WatchThread {
 public:
  // The milliseconds of a steady clock; the same one the window thread beats with.
  [[nodiscard]] static std::uint64_t NowMs() noexcept;
  // The longest wait between two hold checks: one watch round; and the shortest.
  static constexpr std::uint64_t kKeepHeldMs = ProcessWatch::kPeriodMs;
  static constexpr std::uint64_t kKeepHeldMinMs = 2;

  WatchThread(ProcessWatch& watch, StallRelief& relief, WatchMailbox& mailbox, HeldProcesses& held) noexcept
      : watch_(watch), relief_(relief), mailbox_(mailbox), held_(held) {}
  ~WatchThread() { Stop(); }
  WatchThread(const WatchThread&) = delete;
  WatchThread& operator=(const WatchThread&) = delete;

  // Window thread: starts both threads; false when they could not be started.
  [[nodiscard]] bool Start() noexcept;
  // Window thread: ends both threads and waits for them.
  void Stop() noexcept;
  // Window thread: protection on or off, carried out on the watch thread
  // before these return.
  void SwitchOn() noexcept { Request(Switch::On); }
  void SwitchOff() noexcept { Request(Switch::Off); }
  // Any thread: the longest round of either thread that took longer than
  // SlowRounds::kSlowMs, the first time one is asked for; else 0.
  [[nodiscard]] std::uint64_t TakeSlowRound() noexcept {
    const std::uint64_t watch = watchRounds_.TakeUntold();
    return std::max(watch, checkRounds_.TakeUntold());
  }

 private:
  enum class Switch { None, On, Off };
  void Run() noexcept;
  void RunRelief() noexcept;
  void Request(Switch what) noexcept;

  ProcessWatch& watch_;
  StallRelief& relief_;
  WatchMailbox& mailbox_;
  HeldProcesses& held_;
  std::mutex mutex_;
  std::condition_variable changed_;
  Switch request_ = Switch::None;
  bool stop_ = false;
  SlowRounds watchRounds_{"watch", "a watch round"};
  SlowRounds checkRounds_{"relief", "a check of the held programs"};
  std::thread thread_;
  std::thread reliefThread_;
};

}  // namespace kavelin
