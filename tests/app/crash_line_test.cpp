/*
 * FormatCrashLine writes the time, the code and a 16-digit address as one CRLF-ended line.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/crash_line.h"

namespace kavelin::app {
namespace {

TEST(CrashLineTest, TimeCodeAndAddressOnOneLineWithinItsBuffer) {
  char line[kCrashLineSize];
  const std::size_t length = FormatCrashLine(line, {2026, 12, 0, 13, 5, 9, 1, 0}, 0xC0000005u, 0x7FF6A1B21234ull);
  EXPECT_EQ(std::string(line, length), "2026-12-13 05:09:01 exception 0xC0000005 at 0x00007FF6A1B21234\r\n");
  // Every field at its largest gives the longest line, which must still leave room in the buffer
  // for its terminating NUL.
  const std::size_t longest =
      FormatCrashLine(line, {65535, 65535, 0, 65535, 65535, 65535, 65535, 0}, 0xFFFFFFFFu, ~0ull);
  EXPECT_LT(longest, kCrashLineSize);
  EXPECT_EQ(line[longest], '\0');
}

}  // namespace
}  // namespace kavelin::app
