/*
 * Turns a log record's time and decision into the texts the log viewer shows for it. FormatLogTime
 * writes the date and time at fixed widths. LogOutcomeText picks a base text by the record's mode,
 * then appends a part chosen by Detail for the modes that use it.
 */
#include "log/log_text.h"

#include <cstdio>
#include <string>

namespace kavelin {

std::string FormatLogTime(const platform::SystemTime& time) {
  char text[40];  // room for six five-digit numbers
  // Each field is widened to unsigned to match %u, and zero-padded: month 3 gives "03". A value
  // wider than its width is written whole, not cut.
  std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u", unsigned{time.Year}, unsigned{time.Month},
                unsigned{time.Day}, unsigned{time.Hour}, unsigned{time.Minute}, unsigned{time.Second});
  return text;
}

std::string LogOutcomeText(const LogRecord& record) {
  std::string text;
  switch (record.Mode) {
    case LogMode::UserAllow:
    // UserAllow and UserTrust share the base text; only UserTrust gets its scope appended below.
    case LogMode::UserTrust: text = "结果-> 允许"; break;
    case LogMode::UserBlock: text = "结果-> 阻止"; break;
    case LogMode::UserBan: text = "结果-> 阻止  附加-> 永久封禁"; break;
    case LogMode::AutoProgramRule: text = "结果-> 允许  自动-> 程序规则"; break;
    case LogMode::AutoNotHeld: text = "结果-> 未能拦截"; break;
    case LogMode::UserBlockFailed: text = "结果-> 阻止失败"; break;
    case LogMode::UserBanFailed: text = "结果-> 阻止失败  附加-> 永久封禁"; break;
    case LogMode::AutoBan: text = "结果-> 阻止  自动-> 封禁规则"; break;
    case LogMode::AutoFoundRunning: text = "结果-> 被其它程序放行  已重新拦截"; break;
    case LogMode::AutoEndedResumed: text = "结果-> 被其它程序反复放行  已结束"; break;
    case LogMode::AutoUnexamined: text = "结果-> 未经检查已运行"; break;
    case LogMode::AutoLearned: text = "结果-> 允许  自动-> 学习模式"; break;
    // An unknown mode (a damaged record) reads as the last automatic one.
    default: text = "结果-> 允许  自动-> 父程序规则"; break;
  }
  const LogMode mode = record.Mode;
  // Covers the user's block and ban and their failed forms. The parent-ended text is appended only
  // when Detail is 1.
  const bool blockOrBan = mode == LogMode::UserBlock || mode == LogMode::UserBan || mode == LogMode::UserBlockFailed ||
                          mode == LogMode::UserBanFailed;  // an automatic ban ends no parent
  if (mode == LogMode::UserTrust) {
    // Detail 0 and 1 each name a single scope; any other value, negative included, takes the
    // combined text.
    switch (record.Detail) {
      case 0: text += "  添加到白名单-> 程序"; break;
      case 1: text += "  添加到白名单-> 父程序"; break;
      default: text += "  添加到白名单-> 程序和父程序"; break;
    }
  } else if (blockOrBan && record.Detail == 1) {
    text += "  其它-> 结束父程序进程";
  } else if (mode == LogMode::AutoUnexamined && record.Detail > 0) {
    // A positive Detail is appended as a PID: Detail 1234 adds "  创建者-> PID 1234". Zero or a
    // negative value adds nothing.
    text += "  创建者-> PID " + std::to_string(record.Detail);
  }
  return text;
}

}  // namespace kavelin
