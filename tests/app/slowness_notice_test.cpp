/*
 * Checks the text built from the longest slow checking round and the longest window stall, both in
 * milliseconds: one line for each value that is nonzero, then a pointer to Diagnostics.txt, or
 * nothing when both are zero.
 */
#include "app/slowness_notice.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace kavelin::app {
namespace {

TEST(SlownessNoticeTest, SaysWhatWasSlowForHowLong) {
  const struct {
    std::uint64_t SlowRoundMs;
    std::uint64_t StallMs;
    std::string Notice;
  } cases[] = {
      {0, 0, ""},
      {1500, 0, "Kavelin检查程序时有一轮用了1.5秒, 这期间新启动的程序可能未被及时拦截。\n详见Diagnostics.txt。"},
      // A tenth started is a tenth: past a second never reads "1.0".
      {0, 1001, "Kavelin的窗口曾1.1秒未响应, 这期间被拦截的程序每秒被放行片刻。\n详见Diagnostics.txt。"},
      {12000, 4110,
       "Kavelin检查程序时有一轮用了12.0秒, 这期间新启动的程序可能未被及时拦截。\n"
       "Kavelin的窗口曾4.2秒未响应, 这期间被拦截的程序每秒被放行片刻。\n详见Diagnostics.txt。"},
  };
  // Seconds are rounded up to a tenth: 1001 gives 1.1, 4110 gives 4.2, and 12000 gives 12.0.
  for (const auto& c : cases) EXPECT_EQ(SlownessNotice(c.SlowRoundMs, c.StallMs), c.Notice) << c.SlowRoundMs;
}

}  // namespace
}  // namespace kavelin::app
