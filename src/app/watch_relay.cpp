#include "app/watch_relay.h"

#include <cassert>

#include "app/slowness_notice.h"

namespace kavelin::app {

WatchRelay::WatchRelay(DecisionReceiver& receiver, HeldProcesses& held, WindowThreadWake& wake,
                       const FileWaits* windowFiles, WindowThreadWaits windowWaits) noexcept
    : receiver_(receiver), held_(held), mailbox_([&wake] { wake.Wake(); }), relief_(held, windowFiles, windowWaits) {}

ProcessWatch& WatchRelay::MakeWatch(const WatchServices& services, std::uint32_t ownPid, bool cacheHashes) {
  windowThread_.Check();
  assert(&services.Sink == &mailbox_ && !thread_);
  return watch_.emplace(services, ownPid, cacheHashes);
}

bool WatchRelay::Start() noexcept {
  windowThread_.Check();
  if (!watch_) return false;
  thread_.emplace(*watch_, relief_, mailbox_, held_);
  if (thread_->Start()) return true;
  thread_.reset();
  return false;
}

void WatchRelay::SwitchOn() noexcept {
  windowThread_.Check();
  if (thread_) {
    thread_->SwitchOn();
  } else if (watch_) {
    watch_->SwitchOn();
  }
}

void WatchRelay::SwitchOff() noexcept {
  windowThread_.Check();
  if (thread_) {
    thread_->SwitchOff();
  } else if (watch_) {
    watch_->SwitchOff();
  }
}

bool WatchRelay::Protecting() const noexcept {
  windowThread_.Check();
  // Written only by a switch, which the window thread waits for: read here without a lock.
  return watch_ && watch_->On();
}

void WatchRelay::Deliver() noexcept {
  windowThread_.Check();
  relief_.Beat(WatchThread::NowMs());
  mailbox_.Deliver(receiver_, held_);
}

std::string WatchRelay::TakeNotice() {
  windowThread_.Check();
  const std::uint64_t slowRound = thread_ ? thread_->TakeSlowRound() : 0;
  return SlownessNotice(slowRound, relief_.TakeEndedStall());
}

void WatchRelay::Stop() noexcept {
  windowThread_.Check();
  thread_.reset();  // joins both threads
}

}  // namespace kavelin::app
