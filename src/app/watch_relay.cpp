/*
 * The window-thread side of the relay: MakeWatch builds the watch and then the WatchThread around
 * it, the switches forward to that thread and bracket the fine timer, and Deliver and TakeNotice
 * drain the mailbox and the relief's counts. Each method but EndFineTimer checks the window thread
 * first, in debug builds.
 */
#include "app/watch_relay.h"

#include <cassert>

#include "app/slowness_notice.h"

namespace kavelin::app {

WatchRelay::WatchRelay(DecisionDesk& desk, HeldProcesses& held, WindowThreadWake& wake,
                       platform::TimerResolution* timer, const FileWaits* windowFiles,
                       WindowThreadWaits windowWaits) noexcept
    : desk_(desk),
      held_(held),
      timer_(timer),
      mailbox_([&wake] { wake.Wake(); }),
      relief_(held, windowFiles, windowWaits) {}

WatchRelay::~WatchRelay() {
  Stop();
  // The threads are joined before the timer is given back.
  EndFineTimer();
}

ProcessWatch& WatchRelay::MakeWatch(const WatchServices& services, std::uint32_t ownPid, bool cacheHashes) {
  windowThread_.Check();
  assert(&services.Sink == &mailbox_ && !thread_);
  ProcessWatch& watch = watch_.emplace(services, ownPid, cacheHashes);
  thread_.emplace(watch, relief_, mailbox_, held_);
  return watch;
}

bool WatchRelay::Start() noexcept {
  windowThread_.Check();
  return thread_ && thread_->Start();
}

void WatchRelay::SwitchOn() noexcept {
  windowThread_.Check();
  // fineTimer_ pairs BeginFine with one EndFine: a second SwitchOn asks nothing more, and the
  // timer is fine before the first round runs.
  if (timer_ != nullptr && !fineTimer_) fineTimer_ = timer_->BeginFine();
  if (thread_) thread_->SwitchOn();
}

void WatchRelay::SwitchOff() noexcept {
  windowThread_.Check();
  if (thread_) thread_->SwitchOff();
  EndFineTimer();
}

void WatchRelay::EndFineTimer() noexcept {
  // fineTimer_ is set only when timer_ is not null.
  if (fineTimer_) timer_->EndFine();
  fineTimer_ = false;
}

bool WatchRelay::Protecting() const noexcept {
  windowThread_.Check();
  // Written only by a switch, which the window thread waits for: read here without a lock.
  return watch_ && watch_->On();
}

void WatchRelay::Deliver() noexcept {
  windowThread_.Check();
  relief_.Beat(WatchThread::NowMs());
  desk_.Receive(mailbox_);
}

std::string WatchRelay::TakeNotice() {
  windowThread_.Check();
  // Before MakeWatch there is no thread, so only an ended stall can be told.
  const std::uint64_t slowRound = thread_ ? thread_->TakeSlowRound() : 0;
  return SlownessNotice(slowRound, relief_.TakeEndedStall());
}

void WatchRelay::Stop() noexcept {
  windowThread_.Check();
  if (thread_) thread_->Stop();  // joins both threads; a switch is then carried out on this thread
}

}  // namespace kavelin::app
