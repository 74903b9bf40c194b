// What the watch holds and hands on when a process, its parent or the
// window thread is not what it seems: the creator's word for the parent, a
// process the system will not let Kavelin hold, a PID taken over, a window
// thread that takes nothing.
#include <gtest/gtest.h>

#include <algorithm>

#include "watch/watch_thread.h"
#include "watch_rig.h"

namespace kavelin::test {
namespace {

// The parent a process names is its creator's word. Kavelin lets run
// unexamined only what it recorded starting itself, and a parent vouches only
// for children younger than itself.
TEST_F(WatchTickTest, OnlyWhatKavelinStartedRunsUnexaminedAndOnlyAnOlderParentVouches) {
  StartProgram(610, 600, "C:\\Tools\\starter.exe");
  Watch.SwitchOn();
  Trust("C:\\Tools\\starter.exe", RuleKind::TrustedParent);
  // Launched: named by Kavelin's start of a program that took long to return;
  // LaunchedOther: that start made another process.
  enum class Record { None, Exact, OtherTime, Launched, LaunchedOther };
  const struct Case {
    const char* What;
    std::uint32_t Parent;
    Record Recorded;
    bool ParentStartsAfter;  // the parent's PID goes to a process younger than the child
    bool Queued;
    const char* ParentPath;
    bool ChildTimeUnknown = false;  // Wine: a process held before it started
  } cases[] = {
      {"started by Kavelin", kOwnPid, Record::Exact, false, false, ""},
      {"started by Kavelin, whose start took long to return", kOwnPid, Record::Launched, false, false, ""},
      {"names Kavelin while its start made another", kOwnPid, Record::LaunchedOther, false, true,
       "C:\\Tools\\Kavelin.exe"},
      {"names Kavelin, not started by it", kOwnPid, Record::None, false, true, "C:\\Tools\\Kavelin.exe"},
      {"Kavelin's child's PID, another process", kOwnPid, Record::OtherTime, false, true, "C:\\Tools\\Kavelin.exe"},
      {"a trusted parent older than the child", 610, Record::None, false, false, ""},
      {"a trusted parent's PID, younger than the child", 650, Record::None, true, true, "(n/a)"},
      {"a trusted parent older than a child of unknown time", 610, Record::None, false, false, "", true},
  };
  std::uint32_t pid = 900;
  for (const Case& c : cases) {
    ++pid;
    auto& child = StartProgram(pid, c.Parent, "C:\\Down\\tool" + std::to_string(pid) + ".exe");
    if (c.Recorded == Record::Exact) Children.Started(pid, child.CreationTime);
    if (c.Recorded == Record::OtherTime) Children.Started(pid, child.CreationTime + 1000);
    if (c.ParentStartsAfter) StartProgram(c.Parent, 600, "C:\\Tools\\starter.exe");
    if (c.ChildTimeUnknown) Processes.Find(pid)->CreationTime = 0;
    if (c.Recorded == Record::Launched || c.Recorded == Record::LaunchedOther) {
      // However long the start takes, the process is neither judged nor let run meanwhile.
      Children.Launching();
      RunFor(5000);
      EXPECT_TRUE(Processes.Find(pid)->Stopped()) << c.What;
      const std::vector<std::uint32_t> waiting = QueuedPids();
      EXPECT_EQ(std::count(waiting.begin(), waiting.end(), pid), 0) << c.What;
      Children.Launched(c.Recorded == Record::Launched ? pid : pid + 50, child.CreationTime);
    }
    RunFor(100);
    const std::vector<std::uint32_t> queued = QueuedPids();
    const auto entry = std::find(queued.begin(), queued.end(), pid);
    ASSERT_EQ(entry != queued.end(), c.Queued) << c.What;
    if (c.Queued) {
      const auto index = static_cast<std::int32_t>(entry - queued.begin());
      EXPECT_EQ(Desk.Queue().Entry(index).ParentPath, c.ParentPath) << c.What;
      EXPECT_TRUE(Processes.Find(pid)->Stopped()) << c.What;
    } else {
      EXPECT_TRUE(Processes.Find(pid)->Running()) << c.What;
    }
  }
}

// Kavelin says what it could not do: a process it may not suspend, one with
// a thread it may not open, and one that never names its program, run, and
// each is logged and announced as not held (never presented as held).
TEST_F(WatchTickTest, WhatCannotBeHeldOrNamedRunsAndIsToldAsNotHeld) {
  Watch.SwitchOn();
  StartProgram(900, 600, "C:\\Tools\\protected.exe").CanSuspend = false;
  auto& hidden = Processes.Start(901, 600, "");
  hidden.ModulePath.clear();  // never reports a path
  StartProgram(902, 600, "C:\\Tools\\closed.exe");
  Processes.AddThread(902).CanOpen = false;  // its launcher gave this thread an empty DACL
  RunFor(200);
  EXPECT_TRUE(Processes.Find(902)->Running());  // the thread Kavelin could open is not kept stopped either
  EXPECT_EQ(SuspendedPids(), (std::vector<std::uint32_t>{901}));  // held while it is asked
  RunFor(kImagePathBudgetMs);
  EXPECT_TRUE(SuspendedPids().empty());
  // Every 4 ms in the first second, every 100 ms after it: never past five seconds.
  const int attempts = Processes.ImageNameQueries[901];
  EXPECT_GT(attempts, 250 + 35);
  EXPECT_LT(attempts, 250 + 45);
  RunFor(1000);  // both stay seen
  EXPECT_EQ(Processes.ImageNameQueries[901], attempts);

  EXPECT_EQ(Desk.Queue().HighestIndex(), -1);
  EXPECT_EQ(Presented(), 0);
  const std::vector<LogRecord> logged = Logged();
  ASSERT_EQ(logged.size(), 3u);
  EXPECT_EQ(logged[0].ImagePath.Read(), "C:\\Tools\\protected.exe");
  EXPECT_EQ(logged[1].ImagePath.Read(), "C:\\Tools\\closed.exe");
  EXPECT_EQ(logged[2].ImagePath.Read(), "(n/a)");
  for (const LogRecord& record : logged) EXPECT_EQ(record.Mode, LogMode::AutoNotHeld);
  EXPECT_EQ(Info.Shown.size(), 3u);
  EXPECT_EQ(Held.Count(), 0u);
  EXPECT_EQ(Processes.OpenHandles, 0);
}

// A process that does not take a suspension at first (one created a moment
// ago, under Wine) is tried again for a moment, and held and presented once
// it does; one that never does is told as not held.
TEST_F(WatchTickTest, AProcessThatRefusesItsFirstSuspensionIsTriedAgainForAMoment) {
  Watch.SwitchOn();
  StartProgram(900, 600, "C:\\Tools\\late.exe").CanSuspend = false;
  RunFor(20);
  EXPECT_TRUE(SuspendedPids().empty());
  Processes.Find(900)->CanSuspend = true;
  RunFor(kHoldRetryMs);
  EXPECT_EQ(SuspendedPids(), (std::vector<std::uint32_t>{900}));
  EXPECT_EQ(Presented(), 1);
  EXPECT_TRUE(Logged().empty());
}

// One slow file must not delay another hold: every process of a round that
// can be named is suspended before the first program file is read.
TEST(WatchRoundTest, EveryProcessOfARoundIsHeldBeforeAnyFileIsRead) {
  WatchRig rig(/*cacheHashes=*/false);
  rig.Watch.SwitchOn();
  rig.StartProgram(900, 600, "C:\\Down\\a.exe");
  rig.StartProgram(901, 600, "C:\\Down\\b.exe");
  std::vector<std::uint32_t> suspendedAtFirstRead;
  bool read = false;
  rig.Files.FailWhen = [&](platform::fake::FileOperation operation, const std::string&) {
    if (operation == platform::fake::FileOperation::Read && !read) {
      read = true;
      suspendedAtFirstRead = rig.SuspendedPids();
    }
    return false;
  };
  rig.Ticks(1);
  EXPECT_TRUE(read);
  EXPECT_EQ(suspendedAtFirstRead, (std::vector<std::uint32_t>{900, 901}));
  EXPECT_EQ(rig.QueuedPids(), (std::vector<std::uint32_t>{900, 901}));
}

// A held process ends and another takes its PID before the user decides:
// the decision reaches neither the newcomer nor anything else.
TEST_F(WatchTickTest, ADecisionAboutAnEndedProcessNeverReachesTheOneThatTookItsPid) {
  Watch.SwitchOn();
  StartProgram(900, 600, "C:\\Down\\a.exe");
  Ticks(1);
  const HoldId first = Desk.Queue().Entry(0).Hold;
  ASSERT_NE(first, 0u);
  Processes.End(900);
  StartProgram(900, 600, "C:\\Down\\b.exe");
  Ticks(2);
  ASSERT_EQ(QueuedPids(), (std::vector<std::uint32_t>{900, 900}));
  const HoldId second = Desk.Queue().Entry(1).Hold;
  ASSERT_NE(second, first);
  Held.Release(first);  // "允许" for the first
  EXPECT_TRUE(Processes.Find(900)->Stopped());
  EXPECT_FALSE(Held.End(first, 0));  // spent: reaches nothing
  ASSERT_NE(Processes.Find(900), nullptr);
  EXPECT_TRUE(Processes.Find(900)->Stopped());
  // Switching off leaves what was queued held; the second is released once.
  Watch.SwitchOff();
  Held.Release(second);
  Held.Release(second);
  EXPECT_TRUE(Processes.Find(900)->Running());
}

// A window thread that takes nothing (its mailbox is full): what the watch
// would hand on waits with it, a held process stays held, and all of it goes
// through once there is room.
TEST_F(WatchTickTest, WhatCannotBeHandedOnWaitsHeldUntilThereIsRoom) {
  Watch.SwitchOn();
  Trust("C:\\Tools\\good.exe", RuleKind::TrustedProgram);
  StopTaking();
  StartProgram(900, 600, "C:\\Down\\a.exe");
  StartProgram(901, 600, "C:\\Tools\\good.exe");
  RunFor(2000);
  EXPECT_EQ(SuspendedPids(), (std::vector<std::uint32_t>{900}));
  EXPECT_EQ(Watch.Examining(), 2u);
  EXPECT_TRUE(Logged().empty());
  TakeAgain();
  Ticks(2);
  EXPECT_EQ(QueuedPids(), (std::vector<std::uint32_t>{900}));
  EXPECT_EQ(Logged().size(), 1u);
  EXPECT_EQ(Watch.Examining(), 0u);
  EXPECT_TRUE(Processes.Find(900)->Stopped());
}

TEST(WatchMailboxTest, HoldsABoundedNumberAndLeavesTheRestWithTheWatch) {
  int wakes = 0;
  WatchMailbox mailbox([&wakes] { ++wakes; });
  for (std::size_t i = 0; i < WatchMailbox::kCapacity; ++i) {
    WatchDecision decision;
    decision.What = WatchDecision::Kind::ProgramTrusted;
    ASSERT_TRUE(mailbox.Decided(decision));
  }
  WatchDecision refused;
  refused.Process.ImagePath = "C:\\kept.exe";
  EXPECT_FALSE(mailbox.Decided(refused));
  EXPECT_EQ(refused.Process.ImagePath, "C:\\kept.exe");  // left with the watch, untouched
  EXPECT_EQ(mailbox.Waiting(), WatchMailbox::kCapacity);
  EXPECT_EQ(wakes, static_cast<int>(WatchMailbox::kCapacity));
}

// A ban stops the program whatever Windows makes of its marker folder: the
// watch ends it before its own code runs, logs and announces that, and never
// asks, nor waits for the end. The path is compared as Windows compares it,
// without regard to case.
TEST_F(WatchTickTest, ABannedProgramIsEndedUnaskedUntilTheBanIsLifted) {
  Watch.SwitchOn();
  RuleRecord ban;
  ban.Path.Assign("C:\\Down\\Bad.exe");
  ban.Kind = static_cast<std::int32_t>(RuleKind::BannedProgram);
  ASSERT_TRUE(Rules.AppendRule(ban));
  Trust("C:\\Down\\bad.exe", RuleKind::TrustedProgram);  // a ban outranks trust
  StartProgram(900, 600, "C:\\Down\\bad.exe");
  // The watch asks for the end and goes on: a program that takes its time to
  // die must not keep it from holding the next one.
  bool waitedForTheEnd = false;
  Processes.Find(900)->WhileEnding = [&] { waitedForTheEnd = true; };
  Ticks(2);
  EXPECT_EQ(Processes.Find(900), nullptr);  // ended
  EXPECT_FALSE(waitedForTheEnd);
  EXPECT_EQ(HeldPids(), (std::vector<std::uint32_t>{900}));  // held first, before its own code ran
  EXPECT_EQ(Presented(), 0);
  ASSERT_EQ(Logged().size(), 1u);
  EXPECT_EQ(Logged()[0].Mode, LogMode::AutoBan);
  EXPECT_EQ(Logged()[0].ImagePath.Read(), "C:\\Down\\bad.exe");
  ASSERT_EQ(Info.Shown.size(), 1u);
  EXPECT_EQ(Held.Count(), 0u);

  // A program the system will not let Kavelin end runs, and is told as not held.
  Processes.Start(901, 600, "C:\\Down\\bad.exe").CanTerminate = false;
  Ticks(2);
  ASSERT_NE(Processes.Find(901), nullptr);
  EXPECT_TRUE(Processes.Find(901)->Running());
  EXPECT_EQ(Logged().back().Mode, LogMode::AutoNotHeld);

  // The ban lifted: the program runs by its trust rule again.
  ASSERT_TRUE(Rules.DeleteTrust(1));
  Processes.Start(902, 600, "C:\\Down\\bad.exe");
  Ticks(2);
  ASSERT_NE(Processes.Find(902), nullptr);
  EXPECT_EQ(Logged().back().Mode, LogMode::AutoProgramRule);
  EXPECT_EQ(Presented(), 0);
}

// A trusted program's hash vouches only when the file hashed is the one the
// process runs: a file another program holds open for writing, or that is
// not (or not shown to be) the process's image, vouches for nothing; the
// program is held and presented with a line saying why, and no hash is
// handed to the prompt to be trusted.
TEST_F(WatchTickTest, ATrustedHashVouchesOnlyForTheFileThatRuns) {
  const struct Case {
    const char* What;
    bool OpenForWriting;
    platform::ImageMatch Image;
    ImageProof Proof;
  } cases[] = {
      {"the image", false, platform::ImageMatch::Same, ImageProof::Shown},
      {"open for writing elsewhere", true, platform::ImageMatch::Same, ImageProof::OpenForWriting},
      {"not the image (renamed aside, another put there)", false, platform::ImageMatch::Different,
       ImageProof::NotTheImage},
      {"not shown to be the image", false, platform::ImageMatch::Unknown, ImageProof::Unproven},
  };
  Watch.SwitchOn();
  std::uint32_t pid = 900;
  for (const Case& c : cases) {
    const std::string path = "C:\\Tools\\tool" + std::to_string(pid) + ".exe";
    Trust(path, RuleKind::TrustedProgram);
    StartProgram(pid, 600, path).Image = c.Image;
    if (c.OpenForWriting) Files.OpenForWriting.insert(path);
    const std::size_t logged = Logged().size();
    RunFor(50);
    if (c.Proof == ImageProof::Unproven) {
      // Looked at again for a moment first: the image may not be mapped yet.
      EXPECT_EQ(QueuedPids().empty() ? 0u : QueuedPids().back(), pid == 900 ? 0u : pid - 1) << c.What;
      RunFor(kImageProofWaitMs);
    }
    if (c.Proof == ImageProof::Shown) {
      ASSERT_EQ(Logged().size(), logged + 1) << c.What;
      EXPECT_EQ(Logged().back().Mode, LogMode::AutoProgramRule) << c.What;
      EXPECT_TRUE(Processes.Find(pid)->Running()) << c.What;
    } else {
      EXPECT_EQ(Logged().size(), logged) << c.What;
      ASSERT_FALSE(QueuedPids().empty()) << c.What;
      EXPECT_EQ(QueuedPids().back(), pid) << c.What;
      const PendingProcess& entry = Desk.Queue().Entry(Desk.Queue().HighestIndex());
      EXPECT_EQ(entry.Proof, c.Proof) << c.What;
      EXPECT_TRUE(entry.ImageHash.empty()) << c.What;  // nothing for "以后不再拦截" to trust
      EXPECT_TRUE(Processes.Find(pid)->Stopped()) << c.What;
      EXPECT_NE(*ImageProofNote(c.Proof), '\0') << c.What;
    }
    ++pid;
  }
}

// What describes a held program goes to the prompt of the file hashed only:
// with the identity that file had, and no size or version strings when the
// path names another file by the time they are read (put there right after
// the hash, as a launcher may to have its payload described as a genuine program).
TEST_F(WatchTickTest, AHeldProgramIsDescribedOnlyByTheFileHashed) {
  Watch.SwitchOn();
  std::uint32_t pid = 900;
  for (const bool replaced : {false, true}) {
    const std::string path = "C:\\Down\\setup" + std::to_string(pid) + ".exe";
    StartProgram(pid, 600, path);
    Versions.Strings[path + "|CompanyName"] = "某公司";
    platform::FileIdentity hashed;
    const std::string hash = GetFileMd5(Files, path);
    {
      const auto file = Files.Open(path, platform::FileAccess::Read, platform::FileCreation::OpenExisting);
      ASSERT_TRUE(file && file->Identify(hashed));
    }
    // The first open after the file has been read from is the one that reads its version strings.
    bool read = false;
    Files.FailWhen = [&](platform::fake::FileOperation operation, const std::string& at) {
      if (at != path) return false;
      if (operation == platform::fake::FileOperation::Read) read = true;
      if (operation == platform::fake::FileOperation::Open && read && replaced) {
        Files.PutFile(path, "a genuine program");
        read = false;
      }
      return false;
    };
    RunFor(50);
    Files.FailWhen = nullptr;
    ASSERT_FALSE(QueuedPids().empty()) << replaced;
    ASSERT_EQ(QueuedPids().back(), pid) << replaced;
    const PendingProcess& entry = Desk.Queue().Entry(Desk.Queue().HighestIndex());
    EXPECT_EQ(entry.ImageHash, hash) << replaced;
    EXPECT_EQ(entry.ImageIdentity, std::optional(hashed)) << replaced;
    EXPECT_EQ(entry.CompanyName, replaced ? "" : "某公司") << replaced;
    EXPECT_EQ(entry.FileSize, replaced ? -1 : static_cast<std::int32_t>(("program " + path).size())) << replaced;
    ++pid;
  }
}

}  // namespace
}  // namespace kavelin::test
