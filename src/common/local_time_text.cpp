/*
 * Turns platform::SystemTime values into and out of fixed "YYYY-MM-DD HH:MM:SS" text, orders them,
 * and moves them on by a signed number of seconds. Moving on goes through a day count since
 * 1970-01-01. The date becomes days and the time of day becomes seconds; the sum is split back
 * into days and a remainder, and the days become a date again. Parsing checks the layout, then the
 * digits, then the ranges, so a value it returns always names a real date.
 */
#include "common/local_time_text.h"

#include <cstdio>
#include <tuple>

namespace kavelin {
namespace {

// Gregorian rule: 2024 and 2000 are leap years, 1900 is not.
bool IsLeap(std::int64_t year) noexcept { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(std::int64_t year, int month) noexcept {
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // month must be 1 to 12 or kDays is indexed outside; ParseLocalTime checks the month before it
  // calls this.
  return month == 2 && IsLeap(year) ? 29 : kDays[month - 1];
}

// Days since 1970-01-01 of a civil date, and back (the proleptic Gregorian calendar).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) noexcept {
  // Counts years from March, so that February 29 falls at the end of a year; January and February
  // belong to the year before.
  y -= m <= 2 ? 1 : 0;
  // Rounds toward minus infinity for negative years: y = -1 gives era -1, not 0.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  // Day of the year counted from March 1: March 1 gives 0, and January 1 gives (153 * 10 + 2) / 5
  // = 306.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // Traced for 1970-01-01: y 1969, era 4, yoe 369, doy 306, doe 135080, 4 * 146097 + 135080 =
  // 719468, so the result is 0.
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void CivilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) noexcept {
  // Back to a day count from the start of era 0, as DaysFromCivil counts before its last step.
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  // mp 0 to 9 are March to December; 10 and 11 are January and February.
  m = mp < 10 ? mp + 3 : mp - 9;
  y = static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2 ? 1 : 0);
}

// Reads count ASCII digits from at; the caller keeps at + count within text, as ParseLocalTime
// does by checking the length first.
bool Digits(std::string_view text, std::size_t at, std::size_t count, int& value) noexcept {
  value = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
  }
  return true;
}

}  // namespace

std::string FormatLocalTime(const platform::SystemTime& time) {
  char text[40];  // room for six five-digit numbers
  std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u", unsigned{time.Year}, unsigned{time.Month},
                unsigned{time.Day}, unsigned{time.Hour}, unsigned{time.Minute}, unsigned{time.Second});
  return text;
}

std::optional<platform::SystemTime> ParseLocalTime(std::string_view text) noexcept {
  // The length and separators are checked first, so every index that Digits reads lies inside
  // text.
  if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':' || text[16] != ':') {
    return std::nullopt;
  }
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  if (!Digits(text, 0, 4, year) || !Digits(text, 5, 2, month) || !Digits(text, 8, 2, day) ||
      !Digits(text, 11, 2, hour) || !Digits(text, 14, 2, minute) || !Digits(text, 17, 2, second)) {
    return std::nullopt;
  }
  // Short-circuiting makes DaysInMonth run only once month is known to be 1 to 12; a leap second
  // such as 23:59:60 is refused.
  if (year < 1601 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) || hour > 23 || minute > 59 ||
      second > 59) {
    return std::nullopt;
  }
  platform::SystemTime time;
  time.Year = static_cast<std::uint16_t>(year);
  time.Month = static_cast<std::uint16_t>(month);
  time.Day = static_cast<std::uint16_t>(day);
  time.Hour = static_cast<std::uint16_t>(hour);
  time.Minute = static_cast<std::uint16_t>(minute);
  time.Second = static_cast<std::uint16_t>(second);
  return time;
}

bool EarlierThan(const platform::SystemTime& a, const platform::SystemTime& b) noexcept {
  // Compared field by field in order, so the year decides first and the second last.
  return std::tie(a.Year, a.Month, a.Day, a.Hour, a.Minute, a.Second) <
         std::tie(b.Year, b.Month, b.Day, b.Hour, b.Minute, b.Second);
}

platform::SystemTime LaterBy(const platform::SystemTime& time, std::int64_t seconds) noexcept {
  const std::int64_t total = DaysFromCivil(time.Year, time.Month, time.Day) * 86400 + std::int64_t{time.Hour} * 3600 +
                             std::int64_t{time.Minute} * 60 + time.Second + seconds;
  // Division truncates toward zero, so a negative total gives a negative remainder. Example: total
  // -1 gives days 0 and rest -1, corrected to day -1 and rest 86399, that is 1969-12-31 23:59:59.
  std::int64_t days = total / 86400;
  std::int64_t rest = total % 86400;
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  std::int64_t year = 0;
  unsigned month = 0, day = 0;
  CivilFromDays(days, year, month, day);
  platform::SystemTime later;
  later.Year = static_cast<std::uint16_t>(year);
  later.Month = static_cast<std::uint16_t>(month);
  later.Day = static_cast<std::uint16_t>(day);
  // Example: rest 3725 gives 01:02:05.
  later.Hour = static_cast<std::uint16_t>(rest / 3600);
  later.Minute = static_cast<std::uint16_t>(rest / 60 % 60);
  later.Second = static_cast<std::uint16_t>(rest % 60);
  return later;
}

}  // namespace kavelin
