// A 32-bit Kavelin under 64-bit Windows or Wine finds a 32-bit process's PEB
// from either system's answer, and none for a 64-bit process.
#include "platform/win32/wow64_peb.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace kavelin::platform::win32 {
namespace {

TEST(Wow64PebTest, TakesTheAddressFromWhicheverAnswerHoldsOne) {
  struct Case {
    const char* What;
    std::uintptr_t Wow64Answer;
    std::uintptr_t BasicPeb;
    std::uintptr_t Expected;
  };
  const Case cases[] = {
      {"Windows: the 32-bit PEB itself", 0x7EFDE000, 0x7EFDF000, 0x7EFDE000},
      {"Wine: only a yes, the PEB from the basic answer", 1, 0x3F1000, 0x3F1000},
      {"a 64-bit process", 0, 0x3F1000, 0},
      {"a yes without any address", 1, 0, 0},
      {"a yes with a basic answer in unmapped memory", 1, 0x1000, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Wow64PebOf(c.Wow64Answer, c.BasicPeb), c.Expected) << c.What;
  }
}

}  // namespace
}  // namespace kavelin::platform::win32
