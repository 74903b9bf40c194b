#include <gtest/gtest.h>

#include <algorithm>

#include "support/colliding_pair.h"
#include "watch/file_size.h"
#include "watch_rig.h"

namespace kavelin::test {
namespace {

INSTANTIATE_TEST_SUITE_P(HashSources, WatchDecisionTest,
                         testing::Values(HashSource::EveryTime, HashSource::Cache, HashSource::CacheWithoutJournal));

TEST_F(WatchTickTest, ProcessesRunningAtSwitchOnAreNeverExaminedNewOnesAreHeldAtFirstSightAndQueuedInTableOrder) {
  StartProgram(700, 600, "C:\\A\\a.exe");
  StartProgram(701, 600, "C:\\B\\b.exe");
  Watch.SwitchOn();
  Ticks(3);
  EXPECT_TRUE(Processes.ImageNameQueries.empty());
  EXPECT_TRUE(Processes.Calls.empty());

  StartProgram(900, 600, "C:\\C\\c.exe");
  StartProgram(80, 600, "C:\\D\\d.exe");  // a lower PID, later in the table
  StartProgram(850, 600, "C:\\E\\e.exe");
  Ticks(1);
  // All three held in the round that first saw them, before anything was asked.
  EXPECT_EQ(HeldPids(), (std::vector<std::uint32_t>{900, 80, 850}));
  EXPECT_EQ(QueuedPids(), (std::vector<std::uint32_t>{900, 80, 850}));
  Ticks(3);
  EXPECT_EQ(SuspendedPids(), (std::vector<std::uint32_t>{900, 80, 850}));
  EXPECT_EQ(Presented(), 1);  // once for the three delivered together
  EXPECT_EQ(Processes.ImageNameQueries.count(700) + Processes.ImageNameQueries.count(701), 0u);
  EXPECT_EQ(Held.Count(), 3u);
}

TEST_F(WatchTickTest, UntrustedProcessIsSuspendedAndQueuedAtPendingLastPlusOne) {
  Watch.SwitchOn();
  EXPECT_EQ(Desk.Queue().PendingLast(), -1);
  auto& setup = StartProgram(900, 600, "C:\\Down\\setup.exe");
  setup.CommandLine = "\"C:\\Down\\setup.exe\" /S";
  Versions.Strings["C:\\Down\\setup.exe|CompanyName"] = "某公司";
  Versions.Strings["C:\\Down\\setup.exe|FileDescription"] = "安装程序";
  Ticks(1);

  ASSERT_EQ(Desk.Queue().PendingLast(), 0);
  const PendingProcess& entry = Desk.Queue().Entry(0);
  EXPECT_EQ(entry.ImagePath, "C:\\Down\\setup.exe");
  EXPECT_EQ(entry.CommandLine, "\"C:\\Down\\setup.exe\" /S");
  EXPECT_EQ(entry.Pid, 900u);
  EXPECT_EQ(entry.CreationTime, Processes.Find(900)->CreationTime);
  EXPECT_EQ(entry.ParentPath, "C:\\Windows\\explorer.exe");
  EXPECT_EQ(entry.ParentPid, 600);
  EXPECT_EQ(entry.FileSize, static_cast<std::int32_t>(Files.Contents("C:\\Down\\setup.exe").size()));
  EXPECT_EQ(entry.CompanyName, "某公司");
  EXPECT_EQ(entry.FileDescription, "安装程序");
  EXPECT_TRUE(Processes.Find(900)->Stopped());
  EXPECT_EQ(Presented(), 1);
  EXPECT_TRUE(Logged().empty());
  EXPECT_TRUE(Info.Shown.empty());

  // A second one while the prompt is open queues behind it; an orphan whose
  // parent cannot be asked has no parent path.
  StartProgram(901, 600, "C:\\Down\\two.exe");
  StartProgram(902, 4242, "C:\\Down\\orphan.exe").ParentQueryStatus = static_cast<platform::NtStatus>(0xC0000001);
  Ticks(2);
  EXPECT_EQ(QueuedPids(), (std::vector<std::uint32_t>{900, 901, 902}));
  EXPECT_EQ(Desk.Queue().Entry(2).ParentPid, -1);
  EXPECT_EQ(Desk.Queue().Entry(2).ParentPath, "(n/a)");

  // The prompt works the queue off: PendingLast is kept, the next process
  // lands after it and the slots below read empty.
  AllowAllAtPrompt();
  EXPECT_EQ(Desk.Queue().PendingLast(), 2);
  StartProgram(903, 600, "C:\\Down\\three.exe");
  Ticks(1);
  EXPECT_EQ(Desk.Queue().PendingLast(), 3);
  EXPECT_EQ(Desk.Queue().HighestIndex(), 3);
  EXPECT_EQ(Desk.Queue().Entry(3).Pid, 903u);
  EXPECT_EQ(Desk.Queue().Entry(0).Pid, 0u);
  EXPECT_EQ(Desk.Queue().Entry(0).ImagePath, "");
}

TEST_P(WatchDecisionTest, ProgramRuleGivesMode4ParentRuleMode5AndNeverTheReverse) {
  StartProgram(610, 600, "C:\\Tools\\starter.exe");  // a trusted parent
  StartProgram(611, 600, "C:\\Tools\\viewer.exe");   // its hash only in a parent rule
  Watch.SwitchOn();
  Trust("C:\\Tools\\good.exe", RuleKind::TrustedProgram);
  Trust("C:\\Tools\\starter.exe", RuleKind::TrustedParent);
  Trust("C:\\Tools\\viewer.exe", RuleKind::TrustedParent);
  Trust("C:\\Windows\\explorer.exe", RuleKind::TrustedProgram);  // trusts explorer, not its children

  // Twice each, so the second round of hashes can come from the cache.
  Versions.Strings["C:\\Tools\\good.exe|CompanyName"] = "Good Co";
  for (std::uint32_t base : {900u, 920u}) {
    // The files as they were: the second time, only the processes are new.
    const auto start = [&](std::uint32_t pid, std::uint32_t parent, const char* path) {
      if (base == 900) StartProgram(pid, parent, path);
      if (base != 900) Processes.Start(pid, parent, path);
    };
    start(base, 600, "C:\\Tools\\good.exe");
    start(base + 1, 610, "C:\\Tools\\child.exe");
    start(base + 2, 600, "C:\\Tools\\viewer.exe");  // kind 1 of itself does not trust it
    start(base + 3, 600, "C:\\Tools\\other.exe");   // parent only in a kind 0 rule
    Ticks(4);
  }

  EXPECT_EQ(QueuedPids(), (std::vector<std::uint32_t>{902, 903, 922, 923}));
  // Every new process was held before it was judged, and the trusted ones
  // run again; with the cache, a program known from before whose own hash a
  // rule vouches for is judged on what is known and never held.
  if (Cached()) {
    EXPECT_EQ(HeldPids(), (std::vector<std::uint32_t>{900, 901, 902, 903, 921, 922, 923}));
  } else {
    EXPECT_EQ(HeldPids(), (std::vector<std::uint32_t>{900, 901, 902, 903, 920, 921, 922, 923}));
  }
  EXPECT_EQ(SuspendedPids(), (std::vector<std::uint32_t>{902, 903, 922, 923}));
  const std::vector<LogRecord> logged = Logged();
  ASSERT_EQ(logged.size(), 4u);
  EXPECT_EQ(logged[0].Mode, LogMode::AutoProgramRule);
  EXPECT_EQ(logged[0].Detail, 0);
  EXPECT_EQ(logged[0].ImagePath.Read(), "C:\\Tools\\good.exe");
  EXPECT_EQ(logged[0].ParentPath.Read(), "C:\\Windows\\explorer.exe");
  EXPECT_EQ(logged[0].CommandLine.Read(), "\"C:\\Tools\\good.exe\"");
  EXPECT_EQ(logged[0].CompanyName.Read(), "Good Co");
  EXPECT_EQ(logged[0].Time.Hour, Clock.Now.Hour);
  EXPECT_EQ(logged[0].Time.Minute, Clock.Now.Minute);
  EXPECT_EQ(logged[1].Mode, LogMode::AutoParentRule);
  EXPECT_EQ(logged[1].ImagePath.Read(), "C:\\Tools\\child.exe");
  EXPECT_EQ(logged[1].ParentPath.Read(), "C:\\Tools\\starter.exe");
  EXPECT_EQ(logged[2].Mode, LogMode::AutoProgramRule);
  EXPECT_EQ(logged[3].Mode, LogMode::AutoParentRule);
  ASSERT_EQ(Info.Shown.size(), 4u);
  EXPECT_EQ(Info.Shown[0].Mode, LogMode::AutoProgramRule);
  EXPECT_EQ(Info.Shown[1].Mode, LogMode::AutoParentRule);
  EXPECT_EQ(Info.Shown[1].ImagePath.Read(), "C:\\Tools\\child.exe");
  if (Cached()) {
    EXPECT_GT(Watch.Hashes().Hits(), 0u);
  }
}

TEST_P(WatchDecisionTest, AProgramKnownNotToBeTrustedRunsFromAParentWhoseHashIsNotKnownYet) {
  StartProgram(610, 600, "C:\\Tools\\starter.exe");  // running before the watch: never hashed
  Watch.SwitchOn();
  Trust("C:\\Tools\\starter.exe", RuleKind::TrustedParent);
  StartProgram(930, 600, "C:\\Tools\\app.exe");  // asked about; its hash is known from now on
  Ticks(4);
  Processes.Start(931, 610, "C:\\Tools\\app.exe");  // the same file, unchanged
  Ticks(4);

  EXPECT_EQ(QueuedPids(), (std::vector<std::uint32_t>{930}));
  EXPECT_EQ(SuspendedPids(), (std::vector<std::uint32_t>{930}));
  const std::vector<LogRecord> logged = Logged();
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_EQ(logged[0].Mode, LogMode::AutoParentRule);
  EXPECT_EQ(logged[0].ParentPath.Read(), "C:\\Tools\\starter.exe");
}

TEST_P(WatchDecisionTest, ARuleChangedOrAFileRewrittenCountsAtTheNextStart) {
  Watch.SwitchOn();
  Trust("C:\\Tools\\good.exe", RuleKind::TrustedProgram);
  StartProgram(900, 600, "C:\\Tools\\good.exe");
  Ticks(1);
  // The same file rewritten in place, its last-write time set back: no longer trusted.
  Files.PutFile("C:\\Tools\\good.exe", "program C:\\Tools\\good.exe, patched");
  Files.SetLastWriteTime("C:\\Tools\\good.exe", 1);
  Processes.Start(901, 600, "C:\\Tools\\good.exe");
  Ticks(1);
  EXPECT_EQ(QueuedPids(), (std::vector<std::uint32_t>{901}));
  EXPECT_EQ(SuspendedPids(), (std::vector<std::uint32_t>{901}));
}

// A trust rule names its file by MD5, which two files can be made to share:
// it vouches only where the SHA-256 kept beside it is the file's too. A rule
// kept without one (a Trust.dat from elsewhere) vouches by its MD5 and keeps
// the SHA-256 of the first file it vouches for, and no other after it.
TEST_P(WatchDecisionTest, ARuleVouchesOnlyForTheFileOfItsSha256NeverForItsCollidingTwin) {
  const std::string* a = &kTwinA;
  const std::string* b = &kTwinB;
  struct Case {
    const char* What;
    RuleKind Kind;
    const char* RuleSha256;  // nullptr: none kept
    std::vector<const std::string*> Starts;
    std::vector<bool> Trusted;  // for each start
  } cases[] = {
      // clang-format off
      {"program, both equal",                       RuleKind::TrustedProgram, kTwinASha256, {a, a},    {true, true}},
      {"program, MD5 equal and SHA-256 differing",  RuleKind::TrustedProgram, kTwinASha256, {b, a, b}, {false, true, false}},
      {"program, SHA-256 unknown: the first learned", RuleKind::TrustedProgram, nullptr,    {b, a, b}, {true, false, true}},
      {"parent, both equal",                        RuleKind::TrustedParent,  kTwinASha256, {a},       {true}},
      {"parent, MD5 equal and SHA-256 differing",   RuleKind::TrustedParent,  kTwinASha256, {b},       {false}},
      {"parent, SHA-256 unknown: the first learned", RuleKind::TrustedParent,  nullptr,     {a, b},    {true, false}},
      // clang-format on
  };
  for (const Case& c : cases) {
    WatchRig rig(GetParam() != HashSource::EveryTime);
    rig.Files.KeepsNoJournal = GetParam() == HashSource::CacheWithoutJournal;
    const std::string twin = c.Kind == RuleKind::TrustedProgram ? "C:\\Tools\\tool.exe" : "C:\\Tools\\launcher.exe";
    const std::string child = "C:\\Tools\\child.exe";
    rig.Watch.SwitchOn();
    rig.Files.PutFile(twin, kTwinA);
    RuleRecord rule;
    rule.Path.Assign(twin);
    rule.Hash.Assign(kTwinsMd5);
    rule.Kind = static_cast<std::int32_t>(c.Kind);
    ASSERT_TRUE(rig.Rules.AppendRule(rule, c.RuleSha256 != nullptr ? c.RuleSha256 : ""));
    std::uint32_t pid = 900;
    std::size_t trusted = 0;
    for (std::size_t i = 0; i < c.Starts.size(); ++i) {
      const std::string what = std::string(c.What) + ", start " + std::to_string(i + 1);
      rig.Files.PutFile(twin, *c.Starts[i]);
      rig.Files.SetLastWriteTime(twin, 100 + i);
      const std::uint32_t started = ++pid;
      rig.Paths.AddPath(twin);
      rig.Processes.Start(started, 600, twin);  // a parent is asked about itself
      std::uint32_t judged = started;
      if (c.Kind == RuleKind::TrustedParent) rig.StartProgram(judged = ++pid, started, child);
      rig.Ticks(4);
      const std::vector<std::uint32_t> queued = rig.QueuedPids();
      const bool held = std::find(queued.begin(), queued.end(), judged) != queued.end();
      EXPECT_EQ(!held, c.Trusted[i]) << what;
      const std::vector<std::uint32_t> suspended = rig.SuspendedPids();
      EXPECT_EQ(std::find(suspended.begin(), suspended.end(), judged) == suspended.end(), c.Trusted[i]) << what;
      if (c.Trusted[i]) ++trusted;
      // Never logged as trusted: only what was let run is in the log.
      EXPECT_EQ(rig.Logged().size(), trusted) << what;
    }
  }
}

TEST_P(WatchDecisionTest, LoggerAndMessageFiltersHoldBackAutomaticDecisions) {
  struct Case {
    bool Logger;
    std::int32_t LoggerType;
    bool ShowMessage;
    std::int32_t MessageType;
    bool Logged, Shown;
  } cases[] = {
      {true, 0, true, 0, true, true},     {true, 1, true, 1, false, false}, {true, 2, true, 2, true, true},
      {false, 0, false, 0, false, false}, {true, 1, true, 0, false, true},  {true, 0, true, 1, true, false},
  };
  Watch.SwitchOn();
  Trust("C:\\Tools\\good.exe", RuleKind::TrustedProgram);
  std::uint32_t pid = 900;
  for (const auto& c : cases) {
    UserSettings.Logger = c.Logger;
    UserSettings.LoggerType = c.LoggerType;
    UserSettings.ShowMessage = c.ShowMessage;
    UserSettings.MessageType = c.MessageType;
    const std::size_t loggedBefore = Logged().size();
    const std::size_t shownBefore = Info.Shown.size();
    StartProgram(++pid, 600, "C:\\Tools\\good.exe");
    Ticks(1);
    EXPECT_EQ(Logged().size() - loggedBefore, c.Logged ? 1u : 0u) << pid;
    EXPECT_EQ(Info.Shown.size() - shownBefore, c.Shown ? 1u : 0u) << pid;
  }
  EXPECT_TRUE(SuspendedPids().empty());
  EXPECT_EQ(Held.Count(), 0u);
}

TEST(ImagePathRetryTest, LooksAgainSoonAndOftenInTheFirstSecondThenEvery100Ms) {
  struct Case {
    std::uint32_t Attempts;
    std::uint64_t Since;
    std::uint32_t Delay;
  } cases[] = {{1, 0, 1}, {2, 1, 2}, {3, 3, 4}, {40, 150, 4}, {200, 999, 4}, {250, 1000, 100}, {260, 4900, 100}};
  for (const Case& c : cases) EXPECT_EQ(ImagePathRetryDelayMs(c.Attempts, c.Since), c.Delay) << c.Attempts;
}

TEST_F(WatchTickTest, APathReadableAtTheThirdAttemptIsReadAfterWaitsOf1And2Ms) {
  Watch.SwitchOn();
  StartProgram(900, 600, "C:\\Slow\\slow.exe").UnreadableAttempts = 2;
  const std::uint64_t start = Now;
  std::vector<std::uint64_t> rounds;
  while (QueuedPids().empty() && Now < start + 100) {
    rounds.push_back(Now - start);
    Round();
  }
  EXPECT_EQ(rounds, (std::vector<std::uint64_t>{0, 1, 3}));
  EXPECT_EQ(Processes.ImageNameQueries[900], 3);
}

TEST_F(WatchTickTest, AProcessWithoutAPathIsHeldAfter100MsAndDroppedAtOnceWhenItEnds) {
  Watch.SwitchOn();
  // A burst of short-lived processes that end before their path can be read.
  for (std::uint32_t pid = 2000; pid < 2200; ++pid) Processes.Start(pid, 600, "").ModulePath.clear();
  RunFor(90);
  EXPECT_EQ(Watch.Examining(), 200u);
  EXPECT_EQ(Held.Count(), 0u);
  RunFor(20);
  EXPECT_EQ(Held.Count(), 200u);
  for (std::uint32_t pid = 2000; pid < 2200; ++pid) Processes.End(pid);
  const std::size_t callsBefore = Processes.Calls.size();
  Ticks(1);
  EXPECT_EQ(Watch.Examining(), 0u);  // idle again at the next round
  EXPECT_EQ(Held.Count(), 0u);
  // Their PIDs may name other processes by now: nothing is resumed.
  EXPECT_EQ(Processes.Calls.size(), callsBefore);
}

TEST_F(WatchTickTest, ACommandLineNotReadableYetIsWaitedForWithoutHoldingATrustedProgram) {
  Watch.SwitchOn();
  Trust("C:\\Tools\\good.exe", RuleKind::TrustedProgram);
  StartProgram(900, 600, "C:\\Tools\\good.exe").CommandLine = std::nullopt;  // just started
  StartProgram(901, 600, "C:\\Down\\setup.exe").CommandLine = std::nullopt;  // never readable
  // Under Wine the parameters of a process that is still starting read as empty.
  StartProgram(902, 600, "C:\\Down\\new.exe").CommandLine = std::string();
  RunFor(40);
  EXPECT_TRUE(Logged().empty());
  EXPECT_TRUE(QueuedPids().empty());
  EXPECT_EQ(SuspendedPids(), (std::vector<std::uint32_t>{901, 902}));  // the trusted one runs meanwhile
  Processes.Find(900)->CommandLine = "\"C:\\Tools\\good.exe\" /x";
  Processes.Find(902)->CommandLine = "\"C:\\Down\\new.exe\" -go";
  RunFor(10);
  ASSERT_EQ(Logged().size(), 1u);
  EXPECT_EQ(Logged()[0].CommandLine.Read(), "\"C:\\Tools\\good.exe\" /x");
  EXPECT_EQ(QueuedPids(), (std::vector<std::uint32_t>{902}));
  EXPECT_EQ(Desk.Queue().Entry(0).CommandLine, "\"C:\\Down\\new.exe\" -go");
  RunFor(300);
  EXPECT_EQ(QueuedPids(), (std::vector<std::uint32_t>{902, 901}));
  EXPECT_EQ(Desk.Queue().Entry(1).CommandLine, "");  // unreadable, as before
}

TEST_F(WatchTickTest, AProcessWhoseCreationTimeAppearsLateIsExaminedOnce) {
  Watch.SwitchOn();
  auto& starting = StartProgram(900, 600, "C:\\Slow\\slow.exe");
  const std::uint64_t created = starting.CreationTime;
  starting.CreationTime = 0;  // as Wine lists a process that is still starting
  starting.UnreadableAttempts = 1;
  Ticks(1);
  Processes.Find(900)->CreationTime = created;
  Ticks(2);
  EXPECT_EQ(QueuedPids(), (std::vector<std::uint32_t>{900}));
  EXPECT_TRUE(Processes.Find(900)->Stopped());
  EXPECT_EQ(Desk.Queue().Entry(0).CreationTime, created);  // read again once known
}

TEST_F(WatchTickTest, AProcessIsNamedByItsPidAndCreationTime) {
  StartProgram(700, 600, "C:\\A\\a.exe");
  Watch.SwitchOn();
  Ticks(2);
  EXPECT_TRUE(Processes.Calls.empty());

  // 700 ends and its PID goes to a new program: that one is examined.
  Processes.End(700);
  StartProgram(700, 600, "C:\\New\\new.exe");
  Ticks(2);
  EXPECT_EQ(QueuedPids(), (std::vector<std::uint32_t>{700}));
  EXPECT_EQ(Desk.Queue().Entry(0).ImagePath, "C:\\New\\new.exe");
  // The known set follows the process table instead of growing.
  EXPECT_EQ(Watch.KnownProcesses().Size(), Processes.Table.size());
}

TEST_F(WatchTickTest, AProcessStartedWhileThePromptIsOpenIsExaminedAfterTheQueueIsWorkedOff) {
  Watch.SwitchOn();
  StartProgram(900, 600, "C:\\Down\\first.exe");
  Ticks(1);
  StartProgram(901, 600, "C:\\Down\\second.exe");  // not yet seen when the prompt finishes
  AllowAllAtPrompt();
  Ticks(1);
  EXPECT_EQ(QueuedPids(), (std::vector<std::uint32_t>{901}));
  EXPECT_EQ(HeldPids(), (std::vector<std::uint32_t>{900, 901}));
}

TEST_F(WatchTickTest, ProcessesAnEarlierRunLeftHeldAreExaminedAgainOnceProtectionIsOn) {
  // Held by a run of Kavelin that ended abnormally: each thread still carries its part.
  const std::uint64_t untrusted = StartProgram(900, 600, "C:\\Down\\setup.exe").CreationTime;
  const std::uint64_t trusted = StartProgram(901, 600, "C:\\Tools\\good.exe").CreationTime;
  Processes.Find(900)->SuspendThreads(ThreadHold::kMargin);
  Processes.Find(901)->SuspendThreads(ThreadHold::kMargin);
  Trust("C:\\Tools\\good.exe", RuleKind::TrustedProgram);  // added while Kavelin was down
  // Where the creation time cannot be had, the program's path tells.
  auto& unnamed = StartProgram(903, 600, "C:\\Down\\late.exe");
  unnamed.CreationTime = 0;
  Processes.Find(903)->SuspendThreads(ThreadHold::kMargin);
  StartProgram(904, 600, "C:\\Down\\other.exe").CreationTime = 0;
  Processes.Find(904)->SuspendThreads(1);  // someone else's
  const std::uint64_t reused = StartProgram(902, 600, "C:\\Down\\reused.exe").CreationTime;
  // Named by a journal no earlier run left: it runs, and is not stopped.
  const std::uint64_t system = StartProgram(906, 4, "C:\\Windows\\System32\\csrss.exe").CreationTime;
  Watch.TakeOver({{906, system, 0},
                  {900, untrusted, 0},
                  {901, trusted, 0},
                  {902, reused + 5, 0},  // the PID went to another process
                  {903, 0, ImagePathHash("C:\\Down\\late.exe")},
                  {904, 0, ImagePathHash("C:\\Down\\gone.exe")},
                  {905, 1, 0}});  // ended
  EXPECT_EQ(Held.Count(), 3u);
  EXPECT_TRUE(Processes.Find(906)->Running());
  EXPECT_TRUE(std::none_of(Processes.Calls.begin(), Processes.Calls.end(),
                           [](const platform::fake::ProcessCall& call) { return call.Pid == 906; }));
  RunFor(50);
  EXPECT_TRUE(QueuedPids().empty());  // nothing happens while protection is off

  Watch.SwitchOn();
  Ticks(1);
  EXPECT_EQ(QueuedPids(), (std::vector<std::uint32_t>{900, 903}));
  EXPECT_EQ(Processes.Find(900)->Threads[0].SuspendCount, ThreadHold::kMargin);  // held as it was, not twice
  EXPECT_EQ(Processes.Find(903)->Threads[0].SuspendCount, ThreadHold::kMargin);
  EXPECT_EQ(Processes.Find(904)->Threads[0].SuspendCount, 1u);  // never touched
  EXPECT_TRUE(Processes.Find(902)->Running());
  EXPECT_TRUE(Processes.Find(901)->Running());
  ASSERT_EQ(Logged().size(), 1u);
  EXPECT_EQ(Logged()[0].Mode, LogMode::AutoProgramRule);
  Ticks(3);
  EXPECT_EQ(QueuedPids(), (std::vector<std::uint32_t>{900, 903}));  // examined once

  // Switched off before it was switched on: the earlier run's holds are let go.
  WatchRig other;
  const std::uint64_t left = other.StartProgram(905, 600, "C:\\Down\\left.exe").CreationTime;
  other.Processes.Find(905)->SuspendThreads(ThreadHold::kMargin);
  other.Watch.TakeOver({{905, left, 0}});
  other.Watch.SwitchOff();
  EXPECT_TRUE(other.Processes.Find(905)->Running());
  EXPECT_EQ(other.Held.Count(), 0u);
}

TEST_F(WatchTickTest, SwitchingOffLetsRunWhatIsStillExaminedAndKeepsWhatWasQueued) {
  Watch.SwitchOn();
  StartProgram(900, 600, "C:\\Down\\queued.exe");
  Ticks(1);
  StartProgram(901, 600, "C:\\Slow\\slow.exe").UnreadableAttempts = 1000;
  RunFor(150);
  EXPECT_EQ(SuspendedPids(), (std::vector<std::uint32_t>{900, 901}));
  Watch.SwitchOff();
  EXPECT_EQ(SuspendedPids(), (std::vector<std::uint32_t>{900}));
  EXPECT_EQ(Held.Count(), 1u);
  EXPECT_EQ(Watch.Examining(), 0u);
}

TEST_F(WatchTickTest, IdleAndSystemProcessNeverQueuedAndSwitchingResetsWhatIsKnown) {
  // No table at switch-on: every process running is examined once.
  Processes.ListFails = true;
  Watch.SwitchOn();
  EXPECT_EQ(Watch.KnownProcesses().Size(), 0u);
  Processes.ListFails = false;
  RunFor(kImagePathBudgetMs + 100);
  EXPECT_EQ(Processes.ImageNameQueries.count(0), 0u);  // PID 0 is never taken
  EXPECT_GT(Processes.ImageNameQueries[4], 250);       // cannot be opened: let run
  // Kavelin never examines, let alone suspends, itself.
  EXPECT_EQ(Processes.ImageNameQueries.count(kOwnPid), 0u);
  EXPECT_EQ(QueuedPids(), (std::vector<std::uint32_t>{600}));

  // A failing table in a round changes nothing that is known.
  Processes.ListFails = true;
  Ticks(1);
  Processes.ListFails = false;
  Ticks(3);
  EXPECT_EQ(QueuedPids(), (std::vector<std::uint32_t>{600}));

  // Off forgets; on counts everything running now as seen; off stops the rounds.
  StartProgram(900, 600, "C:\\A\\a.exe");
  Watch.SwitchOff();
  EXPECT_EQ(Watch.KnownProcesses().Size(), 0u);
  Ticks(1);
  Watch.SwitchOn();
  Ticks(3);
  EXPECT_EQ(QueuedPids(), (std::vector<std::uint32_t>{600}));
}

TEST(FileSizeOfTest, LengthOrMinusOne) {
  platform::fake::FakeFileSystem files;
  files.PutFile("C:\\a.exe", "abc");
  files.PutFile("C:\\empty.exe", "");
  ASSERT_TRUE(files.MakeDirectory("C:\\folder"));
  EXPECT_EQ(FileSizeOf(files, "C:\\a.exe"), 3);
  EXPECT_EQ(FileSizeOf(files, "C:\\empty.exe"), 0);
  EXPECT_EQ(FileSizeOf(files, "C:\\folder"), -1);
  EXPECT_EQ(FileSizeOf(files, "C:\\missing.exe"), -1);
}

}  // namespace
}  // namespace kavelin::test
