#pragma once
// The protection switch of the main window, over the watch's threads. While
// protection is on, the system's timer runs at 1 ms: the watch's rounds and
// its 1, 2 and 4 ms path retries would otherwise all wait for the default
// tick of about 15.6 ms, and so would every hold. Window thread only.
#include <windows.h>

#include "app/main_window_model.h"
#include "app/watch_relay.h"

namespace kavelin::app::win32 {

class WatchSwitch final : public ProtectionWatch {
 public:
  explicit WatchSwitch(WatchRelay& relay) : relay_(relay) {}
  ~WatchSwitch() override;
  WatchSwitch(const WatchSwitch&) = delete;
  WatchSwitch& operator=(const WatchSwitch&) = delete;

  void Start() override;
  void Stop() override;

 private:
  static constexpr UINT kTimerMs = 1;
  WatchRelay& relay_;
  bool fineTimer_ = false;
};

}  // namespace kavelin::app::win32
