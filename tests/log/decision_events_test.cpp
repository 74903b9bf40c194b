/*
 * Tests DecisionEvents, which turns each logged decision into an event-log entry under an ID
 * chosen by the decision's mode, and RegisterDecisionEventSource. Records go in through Report
 * together with four hash strings. The fake event log keeps what was written, so the ID, the kind
 * and the eleven message strings can be checked. Another test reads the message source file and
 * checks that it defines exactly the IDs the code can report.
 */
#include "log/decision_events.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>

#include "platform/fake/fake_event_log.h"
#include "support/recorded_diagnostics.h"

namespace kavelin {
namespace {

// One record serves every mode; the empty description shows how missing text is written.
LogRecord Decision(std::int32_t mode) {
  LogRecord record;
  record.ImagePath.Assign("C:\\工具\\tool.exe");
  record.CommandLine.Assign("\"C:\\工具\\tool.exe\" /quiet");
  record.ParentPath.Assign("C:\\Windows\\explorer.exe");
  record.Time = {2026, 12, 1, 14, 9, 5, 7, 0};
  record.CompanyName.Assign("公司");
  record.FileDescription.Assign("");
  record.Mode = static_cast<LogMode>(mode);
  record.Detail = 1;
  return record;
}

// Every log value, learning mode's 13 included, has an ID of its own, and
// each decision goes out under its value's ID with every field of the message.
TEST(DecisionEvents, EveryLogValueHasItsOwnIdAndAllFields) {
  std::set<std::uint32_t> ids;
  // Modes 0 to 13 must each map to a definition with a distinct ID, and the table must hold no
  // others.
  for (std::int32_t mode = 0; mode <= 13; ++mode) {
    const auto definition = DecisionEventOf(static_cast<LogMode>(mode));
    ASSERT_TRUE(definition) << mode;
    EXPECT_TRUE(ids.insert(definition->Id).second) << mode;
  }
  EXPECT_EQ(ids.size(), kDecisionEvents.size());
  EXPECT_FALSE(ids.contains(kUnknownDecisionEventId));

  platform::fake::FakeEventLog log;
  DecisionEvents events(log, "OFFICE\\李明");
  // Mode 14 is past the named values and must go out under the unknown ID.
  for (std::int32_t mode = 0; mode <= 14; ++mode) {
    SCOPED_TRACE(mode);
    events.Report(Decision(mode), {"MD5", "SHA", "", ""});
    const auto& event = log.Events.back();
    EXPECT_EQ(event.Source, "Kavelin");
    EXPECT_EQ(event.Id, mode <= 13 ? 1000U + static_cast<std::uint32_t>(mode) : kUnknownDecisionEventId);
    // Empty hash strings and the empty description become "-", and the user name given to the
    // constructor comes seventh; the time is written without the third time field and without the
    // milliseconds.
    const std::vector<std::string> expected = {"C:\\工具\\tool.exe",
                                               "\"C:\\工具\\tool.exe\" /quiet",
                                               "C:\\Windows\\explorer.exe",
                                               "MD5",
                                               "SHA",
                                               "-",
                                               "OFFICE\\李明",
                                               "1",
                                               "2026-12-14 09:05:07",
                                               "公司",
                                               "-"};
    EXPECT_EQ(event.Strings, expected);
  }
  EXPECT_EQ(log.Events[1].Kind, platform::EventKind::Warning);      // a block
  EXPECT_EQ(log.Events[4].Kind, platform::EventKind::Information);  // a rule let it run
}

// A log that cannot be written is noted once per error, and the reports go on.
TEST(DecisionEvents, AFailingLogIsNotedOnceAndChangesNothingElse) {
  test::RecordedDiagnostics diagnostics;
  platform::fake::FakeEventLog log;
  log.Failure = 1502;  // ERROR_LOG_FILE_FULL
  DecisionEvents events(log, "U");
  events.Report(Decision(0), {});
  events.Report(Decision(1), {});
  EXPECT_EQ(diagnostics.Lines().size(), 1U);
  log.Failure = platform::kEventLogSuccess;
  events.Report(Decision(2), {});
  // Failed reports are not written later: only the report made after the log recovered is in it.
  EXPECT_EQ(log.Events.size(), 1U);
}

// Kavelin.exe's message table has a message for every ID reported, and no other.
TEST(DecisionEvents, TheMessageTableHasEveryIdReported) {
  std::set<std::uint32_t> table = {kUnknownDecisionEventId};
  for (const auto& row : kDecisionEvents) table.insert(row.Id);
  std::ifstream messages(KAVELIN_EVENT_MESSAGES);
  ASSERT_TRUE(messages);
  std::set<std::uint32_t> source;
  std::size_t englishAndChinese = 0;
  for (std::string line; std::getline(messages, line);) {
    // "MessageId=" is 10 characters long, so the number starts at index 10.
    if (line.rfind("MessageId=", 0) == 0) source.insert(static_cast<std::uint32_t>(std::stoul(line.substr(10))));
    // Each message names all eleven fields in both languages.
    if (!line.starts_with(";") && line.find("%11") != std::string::npos) ++englishAndChinese;
  }
  EXPECT_EQ(source, table);
  EXPECT_EQ(englishAndChinese, 2 * table.size());
}

TEST(DecisionEvents, TheSourceIsRegisteredOnlyWhenElevated) {
  test::RecordedDiagnostics diagnostics;
  platform::fake::FakeEventLog log;
  EXPECT_FALSE(RegisterDecisionEventSource(log, false, "C:\\Program Files\\Kavelin\\Kavelin.exe"));
  EXPECT_TRUE(log.Registered.empty());
  EXPECT_TRUE(RegisterDecisionEventSource(log, true, "C:\\Program Files\\Kavelin\\Kavelin.exe"));
  // The fake records the source name and the executable path joined by "|".
  EXPECT_EQ(log.Registered, std::vector<std::string>{"Kavelin|C:\\Program Files\\Kavelin\\Kavelin.exe"});
  // With the log failing, registration returns false and one diagnostic line names the path.
  log.Failure = 5;
  EXPECT_FALSE(RegisterDecisionEventSource(log, true, "C:\\Kavelin.exe"));
  diagnostics.ExpectOneLine("event log: could not register the event source", "C:\\Kavelin.exe");
}

}  // namespace
}  // namespace kavelin
