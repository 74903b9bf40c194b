/*
 * Checks the text forms of log records: FormatLogTime zero-pads each date and time part, and
 * LogOutcomeText builds the result line from a record's Mode and Detail.
 */
#include <gtest/gtest.h>

#include "log/log_text.h"

namespace kavelin {
namespace {

// Fields run year, month, a third field that never appears in the text, day, hour, minute, second
// and millisecond. In the second case the 6 is not shown and the day 5 is, and the 999
// milliseconds of the first case are dropped.
TEST(LogTextTest, FormatLogTimePadsEveryPart) {
  struct Case {
    platform::SystemTime Time;
    const char* Text;
  } cases[] = {
      {{2013, 12, 2, 31, 23, 59, 59, 999}, "2013-12-31 23:59:59"},
      {{2013, 1, 6, 5, 9, 3, 7, 0}, "2013-01-05 09:03:07"},
      {{999, 2, 0, 3, 0, 0, 0, 0}, "0999-02-03 00:00:00"},
      {{7, 1, 0, 1, 1, 1, 1, 0}, "0007-01-01 01:01:01"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatLogTime(c.Time), c.Text);
}

// Detail 1 adds the end-parent suffix only for modes 1, 3 and 7 among these cases. Mode 2 treats
// any detail above 1 like 2, and mode 12 shows a nonzero detail as the creator's PID. The
// out-of-range modes 99 and -1 get mode 5's text.
TEST(LogTextTest, OutcomeTextByModeAndDetail) {
  struct Case {
    std::int32_t Mode, Detail;
    const char* Text;
  } cases[] = {
      {0, 0, "结果-> 允许"},
      {0, 1, "结果-> 允许"},
      {1, 0, "结果-> 阻止"},
      {1, 1, "结果-> 阻止  其它-> 结束父程序进程"},
      {2, 0, "结果-> 允许  添加到白名单-> 程序"},
      {2, 1, "结果-> 允许  添加到白名单-> 父程序"},
      {2, 2, "结果-> 允许  添加到白名单-> 程序和父程序"},
      {2, 9, "结果-> 允许  添加到白名单-> 程序和父程序"},
      {3, 0, "结果-> 阻止  附加-> 永久封禁"},
      {3, 1, "结果-> 阻止  附加-> 永久封禁  其它-> 结束父程序进程"},
      {4, 0, "结果-> 允许  自动-> 程序规则"},
      {5, 0, "结果-> 允许  自动-> 父程序规则"},
      {6, 0, "结果-> 未能拦截"},
      {7, 0, "结果-> 阻止失败"},
      {7, 1, "结果-> 阻止失败  其它-> 结束父程序进程"},
      {8, 0, "结果-> 阻止失败  附加-> 永久封禁"},
      {9, 1, "结果-> 阻止  自动-> 封禁规则"},
      {10, 0, "结果-> 被其它程序放行  已重新拦截"},
      {11, 0, "结果-> 被其它程序反复放行  已结束"},
      {12, 0, "结果-> 未经检查已运行"},
      {12, 4242, "结果-> 未经检查已运行  创建者-> PID 4242"},
      {13, 0, "结果-> 允许  自动-> 学习模式"},
      {99, 1, "结果-> 允许  自动-> 父程序规则"},
      {-1, 0, "结果-> 允许  自动-> 父程序规则"},
  };
  for (const auto& c : cases) {
    LogRecord record;
    // The cast lets out-of-range numbers such as 99 and -1 reach LogOutcomeText.
    record.Mode = static_cast<LogMode>(c.Mode);
    record.Detail = c.Detail;
    EXPECT_EQ(LogOutcomeText(record), c.Text) << c.Mode << "/" << c.Detail;
  }
}

}  // namespace
}  // namespace kavelin
