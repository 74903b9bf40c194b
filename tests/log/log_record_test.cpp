/*
 * Tests the fixed-size binary form of a log record and the log filter. EncodeLogRecord lays each
 * field at a fixed offset in 932 bytes, DecodeLogRecord reads them back, and DecisionPassesFilter
 * decides which decision modes a log filter lets through. Text fields are padded with spaces and
 * cut to their width; non-ASCII text is stored in the multibyte form that the expected byte
 * strings spell out.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "log/log_record.h"

namespace kavelin {
namespace {

using namespace std::string_literals;

std::string AsText(const LogRecordBytes& bytes) {
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// width must not be less than ansi.size(), or the unsigned subtraction wraps.
std::string Padded(const std::string& ansi, std::size_t width) { return ansi + std::string(width - ansi.size(), ' '); }

TEST(LogRecordTest, EncodesEveryFieldAtItsOffset) {
  LogRecord record;
  record.ImagePath.Assign("C:\\程序\\a.exe");
  record.CommandLine.Assign("\"C:\\程序\\a.exe\" -x");
  record.ParentPath.Assign("(n/a)");
  record.Time = {2013, 12, 2, 31, 23, 59, 58, 0x1234};
  record.CompanyName.Assign("公司");
  record.FileDescription.Assign("Desc");
  record.Mode = LogMode::UserBan;
  record.Detail = -2;

  const std::string bytes = AsText(EncodeLogRecord(record));
  // Layout: three 260-byte text fields at 0, 260 and 520, the 16-byte time at 780, two 64-byte
  // text fields at 796 and 860, the mode at 924 and the detail at 928, ending at 932.
  ASSERT_EQ(bytes.size(), 932u);
  EXPECT_EQ(bytes.substr(0, 260), Padded("C:\\\xB3\xCC\xD0\xF2\\a.exe", 260));
  EXPECT_EQ(bytes.substr(260, 260), Padded("\"C:\\\xB3\xCC\xD0\xF2\\a.exe\" -x", 260));
  EXPECT_EQ(bytes.substr(520, 260), Padded("(n/a)", 260));
  EXPECT_EQ(bytes.substr(780, 16), "\xDD\x07\x0C\x00\x02\x00\x1F\x00\x17\x00\x3B\x00\x3A\x00\x34\x12"s);
  EXPECT_EQ(bytes.substr(796, 64), Padded("\xB9\xAB\xCB\xBE", 64));
  EXPECT_EQ(bytes.substr(860, 64), Padded("Desc", 64));
  EXPECT_EQ(bytes.substr(924, 4), "\x03\x00\x00\x00"s);
  // The detail -2 is stored as a little-endian two's complement int32.
  EXPECT_EQ(bytes.substr(928, 4), "\xFE\xFF\xFF\xFF"s);
}

TEST(LogRecordTest, NeverFilledRecordIsAllZero) {
  // A record whose fields were never assigned encodes to all zeros, with no space padding.
  EXPECT_EQ(AsText(EncodeLogRecord(LogRecord{})), std::string(932, '\0'));
}

TEST(LogRecordTest, ModeOutsideTheNamedOnesIsKeptAsItStands) {
  // A damaged Log.dat may hold any int32 as the mode: it reads back and is
  // written again unchanged.
  for (const std::string& modeBytes : {"\xFF\xFF\xFF\xFF"s, "\x0B\x00\x00\x00"s, "\x00\x00\x00\x80"s}) {
    LogRecordBytes bytes = EncodeLogRecord(LogRecord{});
    std::memcpy(bytes.data() + 924, modeBytes.data(), 4);
    // Each raw mode is decoded and encoded again, and the mode's four bytes must come back
    // unchanged.
    EXPECT_EQ(AsText(EncodeLogRecord(DecodeLogRecord(bytes))).substr(924, 4), modeBytes);
  }
  LogRecordBytes minusOne = EncodeLogRecord(LogRecord{});
  std::memset(minusOne.data() + 924, 0xFF, 4);
  EXPECT_EQ(static_cast<std::int32_t>(DecodeLogRecord(minusOne).Mode), -1);
}

TEST(LogRecordTest, DecodeReadsBackWithoutPaddingAndStopsAtNul) {
  LogRecord record;
  record.ImagePath.Assign("  C:\\程序\\a.exe  ");
  record.Time = {999, 1, 0, 2, 3, 4, 5, 6};
  record.Mode = LogMode::AutoParentRule;
  record.Detail = 1;
  LogRecordBytes bytes = EncodeLogRecord(record);
  const std::string withNul = "abc\0def"s;
  std::memcpy(bytes.data() + 860, withNul.data(), withNul.size());

  const LogRecord back = DecodeLogRecord(bytes);
  // Read drops the spaces at both ends, even those that were given to Assign.
  EXPECT_EQ(back.ImagePath.Read(), "C:\\程序\\a.exe");
  EXPECT_EQ(back.CommandLine.Read(), "");
  EXPECT_EQ(back.FileDescription.Read(), "abc");
  EXPECT_EQ(back.Time.Year, 999);
  EXPECT_EQ(back.Time.Milliseconds, 6);
  EXPECT_EQ(back.Mode, LogMode::AutoParentRule);
  EXPECT_EQ(back.Detail, 1);
  // Re-encoding gives identical bytes, including the inserted NUL and what follows it, so the
  // decoded record keeps the raw field and only Read stops at the NUL.
  EXPECT_EQ(EncodeLogRecord(back), bytes);
}

TEST(LogRecordTest, PathsAreCutToTheFieldWidth) {
  LogRecord record;
  record.ImagePath.Assign(std::string(300, 'a'));
  record.ParentPath.Assign(std::string(260, 'b'));
  const std::string bytes = AsText(EncodeLogRecord(record));
  EXPECT_EQ(bytes.substr(0, 260), std::string(260, 'a'));
  EXPECT_EQ(bytes.substr(520, 260), std::string(260, 'b'));  // exactly full: no padding
  EXPECT_EQ(DecodeLogRecord(EncodeLogRecord(record)).ImagePath.Read(), std::string(260, 'a'));
}

TEST(DecisionFilterTest, EnabledFlagAndFilterTypeSelectManualOrAutomaticModes) {
  struct Case {
    bool Enabled;
    std::int32_t FilterType;
    bool ManualPasses, AutomaticPasses;
  } cases[] = {
      {true, 0, true, true},  {true, 1, true, false},   {true, 2, false, true},   {true, 7, true, true},
      {true, -1, true, true}, {false, 0, false, false}, {false, 1, false, false}, {false, 2, false, false},
  };
  // Modes 0, 1, 2, 3, 7 and 8 are checked as manual and 4, 5, 6, 9 and 10 as automatic; filter
  // type 1 passes only manual, 2 only automatic, any other value (0, 7 or -1 here) passes both,
  // and a disabled filter passes none.
  for (const auto& c : cases) {
    for (std::int32_t mode : {0, 1, 2, 3, 7, 8}) {
      EXPECT_EQ(DecisionPassesFilter(c.Enabled, c.FilterType, static_cast<LogMode>(mode)), c.ManualPasses)
          << "type " << c.FilterType << " enabled " << c.Enabled << " mode " << mode;
    }
    for (std::int32_t mode : {4, 5, 6, 9, 10}) {
      EXPECT_EQ(DecisionPassesFilter(c.Enabled, c.FilterType, static_cast<LogMode>(mode)), c.AutomaticPasses)
          << "type " << c.FilterType << " enabled " << c.Enabled << " mode " << mode;
    }
  }
}

}  // namespace
}  // namespace kavelin
