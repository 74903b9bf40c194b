// The watch beside the trace of process starts: every start is judged or
// recorded, once; and a trusted parent vouches only for what it made.
#include <gtest/gtest.h>

#include "platform/fake/fake_process_trace.h"
#include "start_event_bytes.h"
#include "support/recorded_diagnostics.h"
#include "watch/start_trace.h"
#include "watch_rig.h"

namespace kavelin::test {
namespace {

using platform::fake::FakeProcessTrace;

constexpr std::uint32_t kExplorer = 600;
constexpr std::uint32_t kLauncher = 777;
constexpr std::uint32_t kServiceHost = 880;

struct TraceWatchTest : testing::Test, WatchRig {
  TraceWatchTest() {
    StartProgram(kLauncher, kExplorer, "C:\\Tools\\launcher.exe");
    StartProgram(kServiceHost, 700, "C:\\Windows\\system32\\svchost.exe");
    EXPECT_TRUE(Trace.Start());
    Traced.SwitchOn();
  }

  // What the trace tells of a process of the table.
  void Tell(std::uint32_t pid, std::uint32_t creatorPid, std::uint8_t version = 2) {
    const platform::fake::FakeProcess& process = *Processes.Find(pid);
    Tell(pid, process.CreationTime, process.ParentPid, process.ImageName, creatorPid, version);
  }
  void Tell(std::uint32_t pid, std::uint64_t created, std::uint32_t parentPid, const std::string& path,
            std::uint32_t creatorPid, std::uint8_t version = 2) {
    // The kernel names C: by its device.
    std::u16string name = u"\\Device\\HarddiskVolume1";
    for (const char c : path.substr(2)) name += static_cast<char16_t>(c);
    System.Send(StartEvent({.Pid = pid, .CreationTime = created, .ParentPid = parentPid, .ImageName = name}, creatorPid,
                           version));
  }
  // A program that starts and ends between two rounds; its creation time.
  std::uint64_t StartAndEnd(std::uint32_t pid, std::uint32_t parentPid, const std::string& path) {
    const std::uint64_t created = StartProgram(pid, parentPid, path).CreationTime;
    Processes.End(pid);
    return created;
  }
  void TracedRunFor(std::uint64_t ms) {
    for (const std::uint64_t end = Now + ms; Now < end;) {
      Now += Traced.WatchTick(Now);
      Deliver();
    }
  }
  [[nodiscard]] std::vector<LogRecord> LoggedAs(LogMode mode) const {
    std::vector<LogRecord> records;
    for (const LogRecord& record : Logged()) {
      if (record.Mode == mode) records.push_back(record);
    }
    return records;
  }

  FakeProcessTrace System;
  StartTrace Trace{System};
  ProcessWatch Traced{{Processes, Paths, *Identities, Readers, Clock, Rules, Held, Mailbox, Children, &Trace}, kOwnPid};
};

TEST_F(TraceWatchTest, AStartOnlyTheTraceSawIsRecordedOnceWithWhatItTold) {
  RecordedDiagnostics noted;
  Versions.Strings["C:\\Tools\\quick.exe|CompanyName"] = "Quick Ltd";
  TracedRunFor(20);
  const std::uint64_t quick = StartAndEnd(4242, kExplorer, "C:\\Tools\\quick.exe");
  const std::uint64_t made = StartAndEnd(4243, kExplorer, "C:\\Tools\\made.exe");
  Tell(4242, quick, kExplorer, "C:\\Tools\\quick.exe", kExplorer);
  Tell(4243, made, kExplorer, "C:\\Tools\\made.exe", kLauncher, 3);  // named explorer, made by the launcher
  TracedRunFor(200);

  const std::vector<LogRecord> logged = Logged();
  ASSERT_EQ(logged.size(), 2u);
  EXPECT_EQ(logged[0].Mode, LogMode::AutoUnexamined);
  EXPECT_EQ(logged[0].ImagePath.Read(), "C:\\Tools\\quick.exe");
  EXPECT_EQ(logged[0].CommandLine.Read(), "(n/a)");
  EXPECT_EQ(logged[0].ParentPath.Read(), "C:\\Windows\\explorer.exe");
  EXPECT_EQ(logged[0].Detail, 0);
  EXPECT_EQ(logged[0].CompanyName.Read(), "Quick Ltd");
  EXPECT_EQ(logged[1].Mode, LogMode::AutoUnexamined);
  EXPECT_EQ(logged[1].ImagePath.Read(), "C:\\Tools\\made.exe");
  EXPECT_EQ(logged[1].Detail, static_cast<std::int32_t>(kLauncher));  // who made it
  ASSERT_EQ(Info.Shown.size(), 2u);
  EXPECT_EQ(Info.Shown[0].Mode, LogMode::AutoUnexamined);
  EXPECT_TRUE(SuspendedPids().empty());
  // The log keeps no hash: the diagnostics do, of the file as it was found.
  const std::string md5 = GetFileMd5(Files, "C:\\Tools\\quick.exe");
  ASSERT_FALSE(md5.empty());
  const std::vector<std::string> lines = noted.Lines();
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [&](const std::string& line) {
                            return line.ends_with("C:\\Tools\\quick.exe  MD5 " + md5) &&
                                   line.find("ran unexamined, PID 4242") != std::string::npos;
                          }),
            1);
}

TEST_F(TraceWatchTest, AStartTheTraceToldOfBeforeTheWatchCouldListItWaitsForTheWatch) {
  TracedRunFor(20);
  // Told of before the next round lists it: judged by the watch, not recorded.
  StartProgram(4300, kExplorer, "C:\\Tools\\early.exe");
  Tell(4300, kExplorer);
  TracedRunFor(100);
  EXPECT_EQ(QueuedPids(), std::vector<std::uint32_t>{4300});
  EXPECT_TRUE(Logged().empty());

  // Told of a start in the clock's tick of the last listing, not listed yet:
  // it may have been created just after the listing, so it waits for the next.
  const std::uint64_t next = Processes.CurrentTime();
  Tell(4301, next, kExplorer, "C:\\Tools\\later.exe", kExplorer);
  TracedRunFor(30);
  EXPECT_TRUE(Logged().empty());
  ASSERT_EQ(StartProgram(4301, kExplorer, "C:\\Tools\\later.exe").CreationTime, next);
  TracedRunFor(50);
  EXPECT_EQ(QueuedPids(), (std::vector<std::uint32_t>{4300, 4301}));
  EXPECT_TRUE(Logged().empty());
}

TEST_F(TraceWatchTest, AStartSeenByBothIsJudgedOnceWhicheverTellsFirst) {
  Trust("C:\\Tools\\trusted.exe", RuleKind::TrustedProgram);
  TracedRunFor(20);
  StartProgram(4400, kExplorer, "C:\\Tools\\trusted.exe");
  StartProgram(4401, kExplorer, "C:\\Tools\\asked.exe");
  TracedRunFor(50);  // judged before the trace tells
  Tell(4400, kExplorer);
  Tell(4401, kExplorer);
  // Both end: one let run, one ended at the prompt, say.
  Processes.End(4400);
  Processes.End(4401);
  TracedRunFor(200);

  EXPECT_EQ(LoggedAs(LogMode::AutoProgramRule).size(), 1u);
  EXPECT_EQ(QueuedPids(), std::vector<std::uint32_t>{4401});
  EXPECT_TRUE(LoggedAs(LogMode::AutoUnexamined).empty());
  EXPECT_EQ(Logged().size(), 1u);
}

TEST_F(TraceWatchTest, AStartTheWatchSawOnlyAfterItHadEndedIsRecordedOnce) {
  TracedRunFor(20);
  for (const bool toldFirst : {false, true}) {
    const std::uint32_t pid = toldFirst ? 4501 : 4500;
    // Listed, but gone before it could be named or held.
    StartProgram(pid, kExplorer, "C:\\Tools\\gone.exe").UnreadableAttempts = 1000;
    if (toldFirst) Tell(pid, kExplorer);
    TracedRunFor(10);
    const std::uint64_t created = Processes.Find(pid)->CreationTime;
    Processes.End(pid);
    TracedRunFor(20);
    if (!toldFirst) Tell(pid, created, kExplorer, "C:\\Tools\\gone.exe", kExplorer);
    TracedRunFor(100);
  }
  const std::vector<LogRecord> logged = Logged();
  ASSERT_EQ(logged.size(), 2u);
  for (const LogRecord& record : logged) {
    EXPECT_EQ(record.Mode, LogMode::AutoUnexamined);
    EXPECT_EQ(record.ImagePath.Read(), "C:\\Tools\\gone.exe");
  }
}

TEST_F(TraceWatchTest, WhatKavelinStartedItselfIsNotRecordedWhenItEndsUnseen) {
  TracedRunFor(20);
  const std::uint64_t own = StartAndEnd(4800, kOwnPid, "C:\\Windows\\explorer.exe");
  Children.Started(4800, own);
  Tell(4800, own, kOwnPid, "C:\\Windows\\explorer.exe", kOwnPid);
  TracedRunFor(100);
  EXPECT_TRUE(Logged().empty());
}

TEST_F(TraceWatchTest, StartsBeforeProtectionWentOnCountAsSeen) {
  const std::uint64_t before = Processes.Find(kLauncher)->CreationTime;
  Tell(kLauncher, before, kExplorer, "C:\\Tools\\launcher.exe", kExplorer);
  TracedRunFor(100);
  EXPECT_TRUE(Logged().empty());
}

TEST_F(TraceWatchTest, ATrustedParentVouchesOnlyForWhatItOrTheSystemMade) {
  Trust("C:\\Windows\\explorer.exe", RuleKind::TrustedParent);
  TracedRunFor(20);
  struct Case {
    std::uint32_t Creator;
    bool Vouched;
    const char* CreatorPath;  // as the prompt names it
  };
  const Case cases[] = {
      {kExplorer, true, ""},
      {kServiceHost, true, ""},
      {kLauncher, false, "C:\\Tools\\launcher.exe"},
  };
  std::uint32_t pid = 4600;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Creator);
    const std::size_t loggedBefore = LoggedAs(LogMode::AutoParentRule).size();
    const std::size_t queuedBefore = QueuedPids().size();
    StartProgram(++pid, kExplorer, "C:\\Tools\\child.exe");
    Tell(pid, c.Creator);
    TracedRunFor(100);
    EXPECT_EQ(LoggedAs(LogMode::AutoParentRule).size(), loggedBefore + (c.Vouched ? 1 : 0));
    ASSERT_EQ(QueuedPids().size(), queuedBefore + (c.Vouched ? 0 : 1));
    if (!c.Vouched) {
      const PendingProcess& entry = Desk.Queue().Entry(Desk.Queue().PendingLast());
      EXPECT_EQ(entry.Pid, pid);
      EXPECT_EQ(entry.ParentPath, "C:\\Windows\\explorer.exe");  // still the named parent
      EXPECT_EQ(entry.CreatorPid, c.Creator);
      EXPECT_EQ(entry.CreatorPath, c.CreatorPath);
    }
  }
}

TEST_F(TraceWatchTest, ATrustedParentsChildIsHeldUntilTheTraceTellsWhoMadeIt) {
  Trust("C:\\Windows\\explorer.exe", RuleKind::TrustedParent);
  TracedRunFor(20);
  // Told while it is held: let run.
  StartProgram(4700, kExplorer, "C:\\Tools\\child.exe");
  TracedRunFor(500);
  EXPECT_EQ(SuspendedPids(), std::vector<std::uint32_t>{4700});
  EXPECT_TRUE(Logged().empty());
  // Meanwhile the session is asked to hand over what it holds, now and then.
  EXPECT_GT(System.Flushes, 1);
  EXPECT_LE(System.Flushes, static_cast<int>(500 / StartTrace::kFlushEveryMs + 1));
  Tell(4700, kExplorer);
  TracedRunFor(50);
  EXPECT_TRUE(SuspendedPids().empty());
  EXPECT_EQ(LoggedAs(LogMode::AutoParentRule).size(), 1u);

  // Never told: the parent vouches for nothing, and it is asked about.
  StartProgram(4701, kExplorer, "C:\\Tools\\child.exe");
  TracedRunFor(kCreatorWaitMs - 100);
  EXPECT_TRUE(QueuedPids().empty());
  TracedRunFor(200);
  EXPECT_EQ(QueuedPids(), std::vector<std::uint32_t>{4701});
  EXPECT_EQ(LoggedAs(LogMode::AutoParentRule).size(), 1u);
}

}  // namespace
}  // namespace kavelin::test
