/*
 * The Clock that answers with the Windows local time.
 */
#pragma once
#include "platform/clock.h"

namespace kavelin::platform::win32 {

class Win32Clock final : public Clock {
 public:
  SystemTime LocalTime() noexcept override;
};

}  // namespace kavelin::platform::win32
