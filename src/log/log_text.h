#pragma once
// The texts the log viewer and the pop-up show for a decision.

#include <string>

#include "log/log_record.h"
#include "platform/clock.h"

namespace kavelin {

// "YYYY-MM-DD HH:MM:SS"; the day of the week and the milliseconds are not shown.
[[nodiscard]] std::string FormatLogTime(const platform::SystemTime& time);
// The result of a decision as the log viewer shows it ("结果-> 允许" ...).
[[nodiscard]] std::string LogOutcomeText(const LogRecord& record);

}  // namespace kavelin
