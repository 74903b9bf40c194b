/*
 * Fills a caller's fixed buffer with one crash line through snprintf, taking no heap memory, and
 * returns how many characters the buffer holds.
 */
#include "app/crash_line.h"

#include <cstdio>

namespace kavelin::app {

std::size_t FormatCrashLine(char (&line)[kCrashLineSize], const platform::SystemTime& time, std::uint32_t code,
                            std::uint64_t address) noexcept {
  const int written = std::snprintf(
      line, kCrashLineSize, "%04u-%02u-%02u %02u:%02u:%02u exception 0x%08X at 0x%016llX\r\n",
      static_cast<unsigned>(time.Year), static_cast<unsigned>(time.Month), static_cast<unsigned>(time.Day),
      static_cast<unsigned>(time.Hour), static_cast<unsigned>(time.Minute), static_cast<unsigned>(time.Second),
      static_cast<unsigned>(code), static_cast<unsigned long long>(address));
  if (written < 0) return 0;
  // snprintf returns the full length even when it cuts the text short, so a line that did not fit
  // is counted as the kCrashLineSize - 1 = 127 characters actually stored.
  return static_cast<std::size_t>(written) < kCrashLineSize ? static_cast<std::size_t>(written) : kCrashLineSize - 1;
}

}  // namespace kavelin::app
