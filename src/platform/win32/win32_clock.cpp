/*
 * Reads the local time once and copies each SYSTEMTIME field, day of week included, into a
 * SystemTime.
 */
#include "platform/win32/win32_clock.h"

#include <windows.h>

namespace kavelin::platform::win32 {

SystemTime Win32Clock::LocalTime() noexcept {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  return {now.wYear, now.wMonth, now.wDayOfWeek, now.wDay, now.wHour, now.wMinute, now.wSecond, now.wMilliseconds};
}

}  // namespace kavelin::platform::win32
