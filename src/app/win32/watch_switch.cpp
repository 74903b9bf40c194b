/*
 * Switches the watch relay on and off and, while it is on, asks WINMM for a 1 ms system timer
 * period.
 */
#include "app/win32/watch_switch.h"

#include <mmsystem.h>

#include "platform/win32/system_dll_loading.h"

namespace kavelin::app::win32 {
namespace {

using TimerPeriodFunction = MMRESULT(WINAPI*)(UINT);

// The system timer's period, through WINMM from the system folder.
bool SetFinePeriod(bool fine, UINT periodMs) noexcept {
  // Looked up once, on the first call; null when the DLL or export is missing.
  static const auto begin = platform::win32::SystemFunction<TimerPeriodFunction>(L"winmm.dll", "timeBeginPeriod");
  static const auto end = platform::win32::SystemFunction<TimerPeriodFunction>(L"winmm.dll", "timeEndPeriod");
  const TimerPeriodFunction call = fine ? begin : end;
  // A missing function counts as refused: the watch runs on the default tick.
  return call != nullptr && call(periodMs) == TIMERR_NOERROR;
}

}  // namespace

WatchSwitch::~WatchSwitch() {
  if (fineTimer_) (void)SetFinePeriod(false, kTimerMs);
}

void WatchSwitch::Start() {
  // fineTimer_ records only a granted request, so each timeEndPeriod matches a timeBeginPeriod
  // that succeeded.
  if (!fineTimer_) fineTimer_ = SetFinePeriod(true, kTimerMs);
  relay_.SwitchOn();
}

void WatchSwitch::Stop() {
  relay_.SwitchOff();
  if (fineTimer_) (void)SetFinePeriod(false, kTimerMs);
  fineTimer_ = false;
}

}  // namespace kavelin::app::win32
