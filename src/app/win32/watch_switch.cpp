#include "app/win32/watch_switch.h"

#include <mmsystem.h>

namespace kavelin::app::win32 {

WatchSwitch::~WatchSwitch() {
  if (fineTimer_) (void)::timeEndPeriod(kTimerMs);
}

void WatchSwitch::Start() {
  if (!fineTimer_) fineTimer_ = ::timeBeginPeriod(kTimerMs) == TIMERR_NOERROR;
  relay_.SwitchOn();
}

void WatchSwitch::Stop() {
  relay_.SwitchOff();
  if (fineTimer_) (void)::timeEndPeriod(kTimerMs);
  fineTimer_ = false;
}

}  // namespace kavelin::app::win32
