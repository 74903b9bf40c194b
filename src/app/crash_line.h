#pragma once
// The line Kavelin appends to Crash.txt beside itself when its own code
// fails beyond recovery. Formatted into a buffer of the caller's, without
// taking memory, since the heap may be what failed.

#include <cstddef>
#include <cstdint>

#include "platform/clock.h"

namespace kavelin::app {

inline constexpr std::size_t kCrashLineSize = 128;

// "YYYY-MM-DD HH:MM:SS exception 0xC0000005 at 0x00007FF6A1B21234\r\n";
// returns the length written.
std::size_t FormatCrashLine(char (&line)[kCrashLineSize], const platform::SystemTime& time, std::uint32_t code,
                            std::uint64_t address) noexcept;

}  // namespace kavelin::app
