#pragma once
// The opening the prompt's end-to-end cases share: a fresh folder where
// Kavelin is not on its first run (so no balloon covers the pop-up), the
// watch's helper copied in as helper.exe, and Kavelin started there. What a
// case then finds in Log.dat and Trust.dat is read field by field.
#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "kavelin_driver.h"
#include "log/log_record.h"
#include "platform/win32/wide_text.h"
#include "prompt_rig.h"
#include "rules/rule_record.h"
#include "support/record_files.h"

namespace kavelin::e2e {

// The local time to the second, as a decision's record carries it.
inline std::uint64_t Ticks(const platform::SystemTime& time) {
  SYSTEMTIME system{time.Year, time.Month, time.DayOfWeek, time.Day, time.Hour, time.Minute, time.Second, 0};
  FILETIME file{};
  ::SystemTimeToFileTime(&system, &file);
  return (static_cast<std::uint64_t>(file.dwHighDateTime) << 32 | file.dwLowDateTime) / 10'000'000;
}

inline platform::SystemTime Now() {
  SYSTEMTIME now{};
  ::GetLocalTime(&now);
  return {now.wYear, now.wMonth, now.wDayOfWeek, now.wDay, now.wHour, now.wMinute, now.wSecond, now.wMilliseconds};
}

class PromptCase : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(helper_.Copied());
    folder_.Write(L"Set.ini", "[Set]\r\nInstall=1\r\n");
  }

  // Starts Kavelin in the folder; true once it waits for input.
  [[nodiscard]] bool StartKavelin() {
    kavelin_.emplace(folder_);
    return kavelin_->WaitUntilIdle();
  }
  [[nodiscard]] const KavelinProcess& Kavelin() const { return *kavelin_; }

  [[nodiscard]] std::vector<LogRecord> Logged() const { return test::LogRecordsIn(folder_.Read(L"Log.dat")); }
  [[nodiscard]] std::vector<RuleRecord> Rules() const { return test::RuleRecordsIn(folder_.Read(L"Trust.dat")); }

  // One decision's record about a run of program, field by field.
  void ExpectLogged(const LogRecord& record, const HelperProgram& program, LogMode mode, std::int32_t detail,
                    const std::wstring& parent) const {
    using platform::win32::Narrow;
    EXPECT_EQ(record.ImagePath.Read(), Narrow(program.Path()));
    // Built by appending: GCC 12 warns falsely about the overlap of "\"" + text.
    std::string start = "\"";
    start += Narrow(program.Path());
    start += "\" --map ";
    EXPECT_EQ(record.CommandLine.Read().find(start), 0u);
    EXPECT_EQ(record.ParentPath.Read(), Narrow(parent));
    EXPECT_EQ(record.CompanyName.Read(), "");  // the helper carries no version strings
    EXPECT_EQ(record.Mode, mode);
    EXPECT_EQ(record.Detail, detail);
    EXPECT_LE(Ticks(started_), Ticks(record.Time));
    EXPECT_LE(Ticks(record.Time), Ticks(Now()));
  }

  TempFolder folder_;
  HelperProgram helper_{folder_, L"helper.exe"};
  platform::SystemTime started_ = Now();

 private:
  std::optional<KavelinProcess> kavelin_;
};

}  // namespace kavelin::e2e
