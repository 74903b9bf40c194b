/*
 * Checks DecisionRecorder, which turns a decided process into a LogRecord and, by the user's
 * settings, appends it to the LogStore and hands it to an InfoAnnouncer. Logging follows Logger
 * and LoggerType, and the announcement follows ShowMessage and MessageType, each pair on its own.
 * A filter splits modes into manual and automatic ones. A LogStore given DecisionEvents also
 * reports each logged record to the event log with its hashes and the user name. RecordMany
 * applies the same filters record by record, and records are compared as encoded bytes so every
 * field counts.
 */
#include "notify/decision_recorder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "log/log_store.h"
#include "platform/fake/fake_file_system.h"
#include "settings/settings.h"
#include "support/record_files.h"

namespace kavelin::test {
namespace {

// Log.dat lives at this path in the fake file system, and Logged() decodes it.
constexpr const char* kLogPath = "C:\\Kavelin\\Log.dat";

// Keeps every announced record, in order.
class Announcements final : public InfoAnnouncer {
 public:
  void ShowInfo(const LogRecord& record) noexcept override { Shown.push_back(record); }
  std::vector<LogRecord> Shown;
};

struct DecisionRecorderTest : testing::Test {
  platform::fake::FakeFileSystem Files;
  LogStore Log{Files, kLogPath};
  Announcements Info;
  Settings UserSettings;
  DecisionRecorder Recorder{UserSettings, Log, Info};

  // Decodes the whole file at each call, so comparing counts before and after a Record shows
  // whether one record was added.
  [[nodiscard]] std::vector<LogRecord> Logged() const { return LogRecordsIn(Files.Contents(kLogPath)); }
};

// Fields in order are image path, command line, parent path, company name and file description, as
// RecordHoldsEveryFactOfTheDecision checks.
const DecidedProcess kSetup{"C:\\Down\\setup.exe", "\"C:\\Down\\setup.exe\" /S", "C:\\Windows\\explorer.exe", "某公司",
                            "安装程序"};
constexpr platform::SystemTime kTime{2024, 5, 5, 3, 17, 9, 30, 0};

TEST_F(DecisionRecorderTest, EachFilterDecidesForItsOwnWindowAtEveryDecision) {
  // Modes the user's choices produce, failed blocks and bans included. The automatic ones follow
  // in kAutomatic.
  constexpr LogMode kManual[] = {LogMode::UserAllow, LogMode::UserBlock,       LogMode::UserTrust,
                                 LogMode::UserBan,   LogMode::UserBlockFailed, LogMode::UserBanFailed};
  constexpr LogMode kAutomatic[] = {LogMode::AutoProgramRule, LogMode::AutoParentRule,   LogMode::AutoNotHeld,
                                    LogMode::AutoBan,         LogMode::AutoFoundRunning, LogMode::AutoEndedResumed,
                                    LogMode::AutoUnexamined};
  struct Case {
    bool Logger;
    std::int32_t LoggerType;
    bool ShowMessage;
    std::int32_t MessageType;
    bool ManualLogged, AutomaticLogged, ManualShown, AutomaticShown;
  };
  // Each row sets both switches and both filters, then gives whether manual and automatic modes
  // are logged and shown. A switch that is off beats any filter. Opposite filters on the two sides
  // show that logging and announcing are decided separately.
  const Case cases[] = {
      {true, kFilterAll, true, kFilterAll, true, true, true, true},
      {false, kFilterAll, true, kFilterAll, false, false, true, true},
      {true, kFilterAll, false, kFilterAll, true, true, false, false},
      {false, kFilterAll, false, kFilterAll, false, false, false, false},
      {true, kFilterManualOnly, true, kFilterAutomaticOnly, true, false, false, true},
      {true, kFilterAutomaticOnly, true, kFilterManualOnly, false, true, true, false},
      // A hand-edited Set.ini's unknown filter lets everything through.
      {true, 7, true, -1, true, true, true, true},
  };
  for (const Case& c : cases) {
    UserSettings.Logger = c.Logger;
    UserSettings.LoggerType = c.LoggerType;
    UserSettings.ShowMessage = c.ShowMessage;
    UserSettings.MessageType = c.MessageType;
    const auto check = [&](LogMode mode, bool logged, bool shown) {
      // The log and the announcements grow across all cases, so counts are compared before and
      // after each call rather than as totals.
      const std::size_t loggedBefore = Logged().size(), shownBefore = Info.Shown.size();
      Recorder.Record(kSetup, kTime, mode, 1);
      const auto where = testing::Message() << "mode " << static_cast<int>(mode) << " log " << c.Logger << "/"
                                            << c.LoggerType << " message " << c.ShowMessage << "/" << c.MessageType;
      ASSERT_EQ(Logged().size(), loggedBefore + (logged ? 1 : 0)) << where;
      ASSERT_EQ(Info.Shown.size(), shownBefore + (shown ? 1 : 0)) << where;
      // Any record logged or shown must match DecisionRecord byte for byte once encoded.
      const LogRecordBytes expected = EncodeLogRecord(DecisionRecord(kSetup, kTime, mode, 1));
      if (logged) {
        EXPECT_EQ(EncodeLogRecord(Logged().back()), expected) << where;
      }
      if (shown) {
        EXPECT_EQ(EncodeLogRecord(Info.Shown.back()), expected) << where;
      }
    };
    for (const LogMode mode : kManual) check(mode, c.ManualLogged, c.ManualShown);
    for (const LogMode mode : kAutomatic) check(mode, c.AutomaticLogged, c.AutomaticShown);
  }
}

TEST_F(DecisionRecorderTest, RecordHoldsEveryFactOfTheDecision) {
  const LogRecord record = DecisionRecord(kSetup, kTime, LogMode::UserTrust, 2);
  EXPECT_EQ(record.ImagePath.Read(), "C:\\Down\\setup.exe");
  EXPECT_EQ(record.CommandLine.Read(), "\"C:\\Down\\setup.exe\" /S");
  EXPECT_EQ(record.ParentPath.Read(), "C:\\Windows\\explorer.exe");
  EXPECT_EQ(record.CompanyName.Read(), "某公司");
  EXPECT_EQ(record.FileDescription.Read(), "安装程序");
  EXPECT_EQ(record.Time.Hour, 17);
  EXPECT_EQ(record.Time.Second, 30);
  EXPECT_EQ(record.Mode, LogMode::UserTrust);
  EXPECT_EQ(record.Detail, 2);
}

TEST_F(DecisionRecorderTest, NoRecordCarriesAFieldOfThePreviousDecision) {
  // Whichever window took the decision before, and whichever take this one,
  // neither may see a field the earlier decision left.
  const DecidedProcess bare{"C:\\A\\a.exe", "", "(n/a)", "", ""};
  constexpr platform::SystemTime kLater{2024, 5, 5, 3, 18, 0, 0, 0};
  const LogRecord fresh = DecisionRecord(bare, kLater, LogMode::AutoNotHeld, 0);
  for (const bool firstLogged : {false, true}) {
    for (const bool secondLogged : {false, true}) {
      const auto where = testing::Message() << "first logged " << firstLogged << ", second " << secondLogged;
      UserSettings.Logger = firstLogged;
      Recorder.Record(kSetup, kTime, LogMode::UserTrust, 2);
      UserSettings.Logger = secondLogged;
      // No detail is passed, so the record must carry Detail 0, not the 2 of the call before.
      Recorder.Record(bare, kLater, LogMode::AutoNotHeld);
      // Info.Shown.back() is read without a size check, so the default settings must announce this
      // automatic decision.
      std::vector<LogRecord> records{Info.Shown.back()};
      if (secondLogged) records.push_back(Logged().back());
      for (const LogRecord& record : records) {
        EXPECT_EQ(record.CompanyName.Read(), "") << where;
        EXPECT_EQ(record.FileDescription.Read(), "") << where;
        EXPECT_EQ(record.CommandLine.Read(), "") << where;
        EXPECT_EQ(record.Detail, 0) << where;
        // The whole encoded record must equal a fresh one, so no field of kSetup leaks through.
        EXPECT_EQ(EncodeLogRecord(record), EncodeLogRecord(fresh)) << where;
      }
    }
  }
}

}  // namespace
}  // namespace kavelin::test

#include "log/decision_events.h"
#include "platform/fake/fake_event_log.h"

namespace kavelin::test {
namespace {

// What reaches Log.dat reaches the event log, with the hashes it was decided
// by; what the log's filter keeps out reaches neither.
TEST_F(DecisionRecorderTest, WhatIsLoggedIsReportedToTheEventLogToo) {
  platform::fake::FakeEventLog eventLog;
  // Reports go to the fake event log under the user name given here.
  DecisionEvents events(eventLog, "OFFICE\\user");
  // events is a local, so it is detached again before the test ends.
  Log.ReportDecisionsTo(&events);
  DecidedProcess process = kSetup;
  process.Md5 = "MD5OFSETUP";
  process.Sha256 = "SHA256OFSETUP";
  process.ParentMd5 = "MD5OFEXPLORER";
  UserSettings.LoggerType = kFilterManualOnly;
  Recorder.Record(process, kTime, LogMode::AutoProgramRule);
  // A decision the log's filter keeps out is not reported either.
  EXPECT_TRUE(eventLog.Events.empty());
  Recorder.Record(process, kTime, LogMode::UserBlock, 1);
  ASSERT_EQ(eventLog.Events.size(), 1U);
  // Strings 3 to 5 carry the process MD5, its SHA-256 and the parent's MD5, and string 6 carries
  // the user name.
  EXPECT_EQ(eventLog.Events[0].Id, 1001U);
  EXPECT_EQ(eventLog.Events[0].Strings[3], "MD5OFSETUP");
  EXPECT_EQ(eventLog.Events[0].Strings[4], "SHA256OFSETUP");
  EXPECT_EQ(eventLog.Events[0].Strings[5], "MD5OFEXPLORER");
  EXPECT_EQ(eventLog.Events[0].Strings[6], "OFFICE\\user");
  EXPECT_EQ(Logged().size(), 1U);
  // A log that cannot be written changes nothing else.
  eventLog.Failure = 1502;
  Recorder.Record(process, kTime, LogMode::UserAllow);
  EXPECT_EQ(Logged().size(), 2U);
  Log.ReportDecisionsTo(nullptr);
}

// Decisions made together ("全部阻止", the same-file box) are logged together
// and each reported with its own hashes; the filters hold for each.
TEST_F(DecisionRecorderTest, ManyAtOnceAreLoggedAndReportedEachWithItsOwnHashes) {
  platform::fake::FakeEventLog eventLog;
  DecisionEvents events(eventLog, "OFFICE\\user");
  Log.ReportDecisionsTo(&events);
  // Three copies of kSetup that differ only in their MD5.
  std::vector<DecidedProcess> processes(3, kSetup);
  processes[0].Md5 = "MD5A";
  processes[1].Md5 = "MD5B";
  processes[2].Md5 = "MD5C";
  const std::vector<LogMode> modes{LogMode::UserBlock, LogMode::AutoProgramRule, LogMode::UserBlockFailed};
  UserSettings.LoggerType = kFilterManualOnly;
  // Modes pair with processes by index, and the manual-only log filter drops the automatic middle
  // one.
  Recorder.RecordMany(processes, kTime, modes);
  const std::vector<LogRecord> logged = Logged();
  ASSERT_EQ(logged.size(), 2U);
  EXPECT_EQ(logged[0].Mode, LogMode::UserBlock);
  EXPECT_EQ(logged[1].Mode, LogMode::UserBlockFailed);
  ASSERT_EQ(eventLog.Events.size(), 2U);
  EXPECT_EQ(eventLog.Events[0].Strings[3], "MD5A");
  // MD5B is skipped, and each event carries its own process's hash.
  EXPECT_EQ(eventLog.Events[1].Strings[3], "MD5C");
  ASSERT_FALSE(Info.Shown.empty());
  // The announcement left showing is the last decision's.
  EXPECT_EQ(Info.Shown.back().Mode, LogMode::UserBlockFailed);
  Log.ReportDecisionsTo(nullptr);
}

}  // namespace
}  // namespace kavelin::test
