#pragma once
// Carries the watch's work between its threads and the window thread. It owns
// the watch thread and the stall relief's thread (WatchThread), the bounded
// mailbox the watch hands its decisions to, and the stall relief; and it asks
// the window thread to take the decisions through a wake-up that posts and
// never waits. The window thread, once woken, calls Deliver: that is the only
// way decisions reach the desk, and each Deliver is also the window thread's
// beat, which tells the stall relief that it answers. It is also the main
// window's protection switch: while protection is on, the system's timer runs
// at 1 ms, as the watch's rounds and its 1, 2 and 4 ms path retries would
// otherwise all wait for the default tick of about 15.6 ms, and so would every
// hold.
//
// Threads: the window thread makes the relay and calls every method below
// except Mailbox's Decided (the watch thread) and the wake-up (the watch
// thread and the relief's thread). Debug builds check the window thread's.

#include <cstdint>
#include <optional>
#include <string>

#include "app/decision_desk.h"
#include "app/protection_watch.h"
#include "app/thread_check.h"
#include "platform/timer_resolution.h"
#include "watch/held_processes.h"
#include "watch/stall_relief.h"
#include "watch/watch_mailbox.h"
#include "watch/watch_thread.h"
#include "watch/process_watch.h"

namespace kavelin::app {

// Asks the window thread to call WatchRelay::Deliver soon. Called on the
// watch thread and the relief's thread; must not wait for the window thread.
class WindowThreadWake {
 public:
  virtual ~WindowThreadWake() = default;
  virtual void Wake() noexcept = 0;
};

class WatchRelay final : public ProtectionWatch {
 public:
  // Window thread. desk, held, timer, windowFiles and windowWaits outlive the
  // relay; timer, when given, runs fine while protection is on; windowFiles
  // says when the window thread waits on a file, and windowWaits what else it
  // waits on, where the system tells (see StallRelief).
  WatchRelay(DecisionDesk& desk, HeldProcesses& held, WindowThreadWake& wake,
             platform::TimerResolution* timer = nullptr, const FileWaits* windowFiles = nullptr,
             WindowThreadWaits windowWaits = {}) noexcept;
  ~WatchRelay() override;
  WatchRelay(const WatchRelay&) = delete;
  WatchRelay& operator=(const WatchRelay&) = delete;

  // Any thread: where the watch hands its decisions, from its own thread.
  [[nodiscard]] WatchMailbox& Mailbox() noexcept { return mailbox_; }
  // Any thread: the relief, for its counts.
  [[nodiscard]] const StallRelief& Relief() const noexcept { return relief_; }

  // Window thread, once, before Start: makes the watch, which hands its
  // decisions to Mailbox() (services.Sink must be it), and its threads.
  ProcessWatch& MakeWatch(const WatchServices& services, std::uint32_t ownPid, bool cacheHashes = true);
  // Window thread: starts the watch's and the relief's threads. False when
  // they could not be started.
  [[nodiscard]] bool Start() noexcept;
  // Window thread: protection on or off, carried out on the watch thread
  // before these return (on this one while the watch's does not run).
  void SwitchOn() noexcept override;
  void SwitchOff() noexcept override;
  // Window thread: whether the last switch left protection on.
  [[nodiscard]] bool Protecting() const noexcept;
  // Window thread, when woken: a beat for the stall relief, then every
  // waiting decision handed to the desk.
  void Deliver() noexcept;
  // Window thread: ends both threads and waits for them.
  void Stop() noexcept;
  // Window thread, every few seconds: what to tell the user of Kavelin's own
  // slowness (SlownessNotice), each slow round once per run and each stall
  // once it has ended; empty when nothing.
  [[nodiscard]] std::string TakeNotice();

 private:
  void EndFineTimer() noexcept;

  ThreadCheck windowThread_;
  DecisionDesk& desk_;
  HeldProcesses& held_;
  platform::TimerResolution* timer_;
  bool fineTimer_ = false;
  WatchMailbox mailbox_;
  StallRelief relief_;
  std::optional<ProcessWatch> watch_;
  // After the watch: the threads end before it goes.
  std::optional<WatchThread> thread_;
};

}  // namespace kavelin::app
