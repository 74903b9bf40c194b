/*
 * Declares the Win32 TimerResolution, which begins and ends a fine system timer period.
 */
#pragma once
#include "platform/timer_resolution.h"

namespace kavelin::platform::win32 {

class Win32TimerResolution final : public TimerResolution {
 public:
  bool BeginFine() noexcept override;
  void EndFine() noexcept override;
};

}  // namespace kavelin::platform::win32
