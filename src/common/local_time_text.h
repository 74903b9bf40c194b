#pragma once
// Local times as Kavelin writes them into its own files, "YYYY-MM-DD
// HH:MM:SS", read back strictly, compared, and moved on by whole seconds
// along the calendar.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/clock.h"

namespace kavelin {

[[nodiscard]] std::string FormatLocalTime(const platform::SystemTime& time);
// Exactly that form, with a date that exists and a time of day below 24:00;
// nothing otherwise. The day of the week and the milliseconds read as 0.
[[nodiscard]] std::optional<platform::SystemTime> ParseLocalTime(std::string_view text) noexcept;
// Earlier than, by date and time of day to the second.
[[nodiscard]] bool EarlierThan(const platform::SystemTime& a, const platform::SystemTime& b) noexcept;
// time moved on by seconds, across days, months and years.
[[nodiscard]] platform::SystemTime LaterBy(const platform::SystemTime& time, std::int64_t seconds) noexcept;

}  // namespace kavelin
