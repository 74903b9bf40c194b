// Every failure Kavelin goes on without leaves one line in the diagnostics:
// the fakes refuse one step each, and the line names what failed and the
// process or file concerned.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "log/log_store.h"
#include "platform/fake/fake_file_system.h"
#include "platform/fake/fake_processes.h"
#include "platform/profile_file.h"
#include "rules/rule_store.h"
#include "rules/signer_book.h"
#include "settings/settings.h"
#include "support/record_files.h"
#include "support/recorded_diagnostics.h"
#include "watch/held_processes.h"
#include "watch/hold_journal.h"

namespace kavelin {
namespace {

using platform::fake::FileOperation;

// Every expected line ends its process part with "PID 10", taken from this pid.
constexpr std::uint32_t kPid = 10;

// A Set.ini that takes no value.
class RefusingProfile final : public platform::ProfileFile {
 public:
  // ReadInt returns the default for every key, and WriteString always fails, so SaveSettings meets
  // a refused write.
  std::int32_t ReadInt(const std::string&, const std::string&, std::int32_t defaultValue,
                       const std::string&) noexcept override {
    return defaultValue;
  }
  bool WriteString(const std::string&, const std::string&, const std::string&, const std::string&) noexcept override {
    return false;
  }
};

// A fresh Rig for each case holds one fake process, pid 10 with parent 1, and an empty fake file
// system.
struct Rig {
  platform::fake::FakeProcesses Processes;
  platform::fake::FakeFileSystem Files;
  HeldProcesses Held;

  Rig() { Processes.Start(kPid, 1, "C:\\p.exe"); }
  HoldId Hold() { return Held.Hold(Processes.Open(kPid), {kPid, 0}); }
  platform::fake::FakeProcess& Process() { return *Processes.Find(kPid); }
  // Replaces any earlier rule: every operation of the given kind fails on any path, and every
  // other operation succeeds.
  void Fail(FileOperation failing) {
    Files.FailWhen = [failing](FileOperation op, const std::string&) { return op == failing; };
  }
};

// A minimal banned-program record; only the path and the kind are set.
RuleRecord Ban(const std::string& path) {
  RuleRecord rule;
  rule.Path.Assign(path);
  rule.Kind = static_cast<std::int32_t>(RuleKind::BannedProgram);
  return rule;
}

TEST(FailureNotesTest, EachSwallowedFailureLeavesOneLineNamingIt) {
  const struct Case {
    const char* Line;  // the line up to where the system's code would follow
    const char* Path;  // what the line ends with; empty when it names no file
    std::function<void(Rig&)> Provoke;
  } cases[] = {
      {"hold: resuming a thread failed, PID 10", "",
       [](Rig& rig) {
         // The hold succeeds first. With CanSuspend turned off afterwards, the fake refuses the
         // resumes the release makes.
         const HoldId id = rig.Hold();
         rig.Process().CanSuspend = false;
         rig.Held.Release(id);
       }},
      {"relief: holding a process again failed, PID 10", "",
       [](Rig& rig) {
         (void)rig.Hold();
         // LetGoBriefly lets the process run, so HoldAgain has to suspend it and is refused.
         rig.Held.LetGoBriefly();
         rig.Process().CanSuspend = false;
         rig.Held.HoldAgain();
       }},
      {"hold: suspending a thread of a held process failed, PID 10", "",
       [](Rig& rig) {
         (void)rig.Hold();
         rig.Process().CanSuspend = false;
         rig.Processes.AddThread(kPid);  // started by another program, running
         (void)rig.Held.KeepHeld();
         (void)rig.Held.KeepHeld();  // the same thread is told once
       }},
      {"hold: ending a held process failed, PID 10", "",
       [](Rig& rig) {
         const HoldId id = rig.Hold();
         // End reports the refused termination as false, as well as noting it.
         rig.Process().CanTerminate = false;
         EXPECT_FALSE(rig.Held.End(id, 1));
       }},
      {"journal: opening the hold journal failed", "C:\\K\\Hold.dat",
       [](Rig& rig) {
         // Open is refused, so Write reports false before anything is written.
         rig.Fail(FileOperation::Open);
         EXPECT_FALSE(HoldJournal(rig.Files, "C:\\K\\Hold.dat").Write({{kPid, 5, 7}}));
       }},
      {"journal: writing the hold journal failed", "C:\\K\\Hold.dat",
       [](Rig& rig) {
         rig.Fail(FileOperation::Write);
         EXPECT_FALSE(HoldJournal(rig.Files, "C:\\K\\Hold.dat").Write({{kPid, 5, 7}}));
       }},
      {"log: writing a log record failed", "C:\\K\\Log.dat",
       [](Rig& rig) {
         rig.Fail(FileOperation::Write);
         // Even an empty record goes through the write that is refused.
         LogStore(rig.Files, "C:\\K\\Log.dat").WriteLog({});
       }},
      {"log: opening the log to write a record failed", "C:\\K\\Log.dat",
       [](Rig& rig) {
         rig.Fail(FileOperation::Open);
         LogStore(rig.Files, "C:\\K\\Log.dat").WriteLog({});
       }},
      {"log: making the log read-only again failed", "C:\\K\\Log.dat",
       [](Rig& rig) {
         // Opening and writing succeed; only restoring the read-only attribute afterwards fails.
         rig.Fail(FileOperation::SetAttributes);
         LogStore(rig.Files, "C:\\K\\Log.dat").WriteLog({});
       }},
      {"log: clearing the log failed", "C:\\K\\Log.dat",
       [](Rig& rig) {
         rig.Fail(FileOperation::Open);
         // Truncating also begins by opening the file, so the refused Open stops it.
         LogStore(rig.Files, "C:\\K\\Log.dat").TruncateLogFile();
       }},
      {"rules: appending a rule failed", "C:\\K\\Trust.dat",
       [](Rig& rig) {
         // The store is built before Fail, so its own loading of the file is not refused.
         RuleStore store(rig.Files, "C:\\K\\Trust.dat");
         rig.Fail(FileOperation::Write);
         EXPECT_FALSE(store.AppendRule(Ban("C:\\x.exe")));
       }},
      {"rules: opening the rules to write failed", "C:\\K\\Trust.dat",
       [](Rig& rig) {
         RuleStore store(rig.Files, "C:\\K\\Trust.dat");
         rig.Fail(FileOperation::Open);
         EXPECT_FALSE(store.AppendRule(Ban("C:\\x.exe")));
       }},
      {"rules: cutting the rules failed", "C:\\K\\Trust.dat",
       [](Rig& rig) {
         // Two records are stored so that deleting the one at index 1 means cutting the file
         // shorter.
         rig.Files.PutFile("C:\\K\\Trust.dat",
                           test::RuleRecordBytesOf(Ban("C:\\a.exe")) + test::RuleRecordBytesOf(Ban("C:\\b.exe")));
         RuleStore store(rig.Files, "C:\\K\\Trust.dat");
         rig.Fail(FileOperation::Resize);
         EXPECT_FALSE(store.DeleteTrust(1));
       }},
      {"rules: writing the signers failed", "C:\\K\\Signers.dat",
       [](Rig& rig) {
         rig.Fail(FileOperation::Open);
         EXPECT_FALSE(SignerBook(rig.Files, "C:\\K\\Signers.dat").Put(std::string(32, 'A'), {"Signer", ""}));
       }},
      {"settings: writing the settings failed", "C:\\K\\Set.ini",
       [](Rig&) {
         RefusingProfile profile;
         EXPECT_FALSE(SaveSettings(profile, "C:\\K", Settings{}));
       }},
  };
  // Each case gets its own Rig and its own RecordedDiagnostics, so lines from one case cannot
  // count for the next. ExpectOneLine checks that exactly one line was recorded for the case,
  // built from Line and Path.
  for (const Case& c : cases) {
    Rig rig;
    const test::RecordedDiagnostics diagnostics;
    c.Provoke(rig);
    diagnostics.ExpectOneLine(c.Line, c.Path);
  }
}

// The journal is written again every second while it fails: only the first
// failure of a run is told, and one after a write that worked is told again.
TEST(FailureNotesTest, AJournalThatKeepsFailingIsToldOncePerRunOfFailures) {
  platform::fake::FakeFileSystem files;
  HoldJournal journal(files, "C:\\K\\Hold.dat");
  const test::RecordedDiagnostics diagnostics;
  bool failing = true;
  // failing is captured by reference, so the loop switches the refusal on and off between writes.
  files.FailWhen = [&failing](FileOperation op, const std::string&) { return failing && op == FileOperation::Open; };
  // Failing runs are 3 writes, then 1 success, then 2 writes. Each run tells one line, so 2 lines
  // in all.
  for (const bool fails : {true, true, true, false, true, true}) {
    failing = fails;
    // Write reports success exactly when Open was not refused.
    EXPECT_EQ(journal.Write({{kPid, 5, 7}}), !fails);
  }
  EXPECT_EQ(diagnostics.Lines().size(), 2u);
}

// A resume refused because the thread has ended is no failure: nothing is
// left stopped.
TEST(FailureNotesTest, LettingGoOfAProcessWhoseThreadsEndedNotesNothing) {
  Rig rig;
  const test::RecordedDiagnostics diagnostics;
  const HoldId id = rig.Hold();
  // With every thread gone, the release has nothing to resume and nothing stays stopped.
  rig.Process().Threads.clear();
  rig.Held.Release(id);
  EXPECT_TRUE(diagnostics.Lines().empty());
}

}  // namespace
}  // namespace kavelin
