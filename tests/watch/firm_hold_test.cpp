// Holding a process through its threads while its launcher, or anyone else,
// resumes them: the fake plays the system and the launcher, KeepHeld the
// stall relief thread's check, Deliver the window thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "log/log_store.h"
#include "platform/fake/fake_clock.h"
#include "platform/fake/fake_file_system.h"
#include "platform/fake/fake_processes.h"
#include "settings/settings.h"
#include "support/record_files.h"
#include "app/decision_desk.h"
#include "rules/rule_store.h"
#include "support/prompt_fakes.h"
#include "support/test_versions.h"
#include "watch/held_processes.h"
#include "watch/watch_thread.h"

namespace kavelin {
namespace {

using platform::fake::FakeProcess;
using platform::fake::ProcessCall;
constexpr std::uint32_t kMargin = ThreadHold::kMargin;

struct FirmHoldTest : testing::Test {
  platform::fake::FakeProcesses Processes;
  HeldProcesses Held;

  FakeProcess& Process(std::uint32_t pid) { return *Processes.Find(pid); }
  std::uint32_t Count(std::uint32_t pid, std::size_t thread = 0) {
    return Process(pid).Threads.at(thread).SuspendCount;
  }
  HoldId Hold(std::uint32_t pid) { return Held.Hold(Processes.Open(pid), {pid, 0}); }
  int Calls(ProcessCall::Kind kind) {
    return static_cast<int>(std::count_if(Processes.Calls.begin(), Processes.Calls.end(),
                                          [kind](const ProcessCall& c) { return c.What == kind; }));
  }
};

// Whatever the launcher does between two checks, as long as it is fewer
// resumes than Kavelin's part, the process never runs; its own suspends and
// resumes are its own, and the release leaves each thread as it left it.
// (One that keeps at it is ended: see the resume patterns below.)
TEST(FirmHoldLauncherTest, WhatTheLauncherDoesIsItsOwnAndNeverLetsAHeldProcessRun) {
  enum class Step { ResumeThread, ResumeProcess, SuspendThread, Check };
  using enum Step;
  const auto repeat = [](std::size_t times, const std::vector<Step>& steps) {
    std::vector<Step> all;
    for (std::size_t i = 0; i < times; ++i) all.insert(all.end(), steps.begin(), steps.end());
    return all;
  };
  const struct Case {
    const char* What;
    bool CreatedSuspended;  // by its launcher: one thread at count 1; else two running threads
    std::vector<Step> Steps;
    std::uint32_t Left;  // the first thread's count after the release
  } cases[] = {
      {"ResumeThread twice, one per check", false, repeat(2, {ResumeThread, Check}), 0},
      {"NtResumeProcess 3 times between checks", false, {ResumeProcess, ResumeProcess, ResumeProcess, Check, Check}, 0},
      {"created suspended, resumed once", true, {ResumeThread, Check}, 0},
      {"created suspended, never resumed", true, {Check, Check}, 1},
      {"created suspended, resumed twice over", true, {ResumeThread, ResumeThread, Check}, 0},
      {"created suspended, resumed kMargin times at once", true, repeat(kMargin, {ResumeThread}), 0},
      {"suspended once more while held", false, {SuspendThread, Check}, 1},
  };
  for (const Case& c : cases) {
    platform::fake::FakeProcesses processes;
    HeldProcesses held;
    FakeProcess& started = processes.Start(900, 600, "C:\\Down\\a.exe");
    if (c.CreatedSuspended) started.Threads[0].SuspendCount = 1;
    if (!c.CreatedSuspended) processes.AddThread(900);
    FakeProcess& process = *processes.Find(900);
    const HoldId id = held.Hold(processes.Open(900), {900, 0});
    ASSERT_NE(id, 0u) << c.What;
    for (const Step step : c.Steps) {
      switch (step) {
        case ResumeThread: process.ResumeThread(0); break;
        case ResumeProcess: process.ResumeEveryThread(); break;
        case SuspendThread: ++process.Threads[0].SuspendCount; break;
        case Check: EXPECT_FALSE(held.KeepHeld()) << c.What; break;
      }
      EXPECT_TRUE(process.Stopped()) << c.What;
    }
    for (const auto& thread : process.Threads) EXPECT_EQ(thread.LetRun, 0) << c.What;

    held.Release(id);
    EXPECT_EQ(process.Threads[0].SuspendCount, c.Left) << c.What;
    for (std::size_t t = 1; t < process.Threads.size(); ++t) EXPECT_EQ(process.Threads[t].SuspendCount, 0u) << c.What;
    EXPECT_EQ(processes.OpenHandles, 0) << c.What;
  }
}

// More resumes at once than Kavelin's part let it run until the next check,
// which stops it again and tells of it (a second time ends it: see the
// resume patterns below).
TEST_F(FirmHoldTest, ResumesPastTheMarginAreStoppedAtTheNextCheckAndFound) {
  Processes.Start(900, 600, "C:\\Down\\a.exe");
  Processes.AddThread(900);
  const HoldId id = Hold(900);
  for (std::uint32_t i = 0; i < kMargin + 3; ++i) Process(900).ResumeThread(0);
  EXPECT_EQ(Count(900), 0u);  // running now
  EXPECT_TRUE(Held.KeepHeld());
  EXPECT_EQ(Count(900), kMargin);
  EXPECT_EQ(Count(900, 1), kMargin);  // never touched by the launcher
  EXPECT_FALSE(Held.KeepHeld());
  EXPECT_TRUE(Process(900).Stopped());
  EXPECT_EQ(Process(900).Threads[0].LetRun, 1);
  Held.Release(id);
  EXPECT_TRUE(Process(900).Running());
}

// Resumes that land between the check's reading of a count and its
// suspends: the thread is found at 0 by the suspend itself, told once, and
// Kavelin's part counted from there.
TEST_F(FirmHoldTest, AResumeBetweenTheCountReadAndTheSuspendIsFoundToo) {
  Processes.Start(900, 600, "C:\\Down\\a.exe");
  const HoldId id = Hold(900);
  for (std::uint32_t i = 0; i < kMargin - 3; ++i) Process(900).ResumeThread(0);  // the burst's start
  Process(900).Threads[0].ResumedAfterCountRead = 1;                             // and its end
  EXPECT_TRUE(Held.KeepHeld());
  EXPECT_EQ(Count(900), kMargin);
  EXPECT_EQ(Process(900).Threads[0].LetRun, 1);
  EXPECT_FALSE(Held.KeepHeld());
  Held.Release(id);
  EXPECT_TRUE(Process(900).Running());
}

// Threads that appear in a held process: one another program starts running
// has run in it and is stopped; one started suspended has not.
TEST_F(FirmHoldTest, ThreadsThatAppearInAHeldProcessAreStoppedToo) {
  Processes.Start(900, 600, "C:\\Down\\a.exe");
  const HoldId id = Hold(900);
  Processes.AddThread(900, 1);
  EXPECT_FALSE(Held.KeepHeld());
  EXPECT_EQ(Count(900, 1), 1 + kMargin);
  Processes.AddThread(900, 0);
  EXPECT_TRUE(Held.KeepHeld());
  EXPECT_EQ(Count(900, 2), kMargin);
  // A thread that ends is let go of.
  const int handles = Processes.OpenHandles;
  Processes.EndThread(900, Process(900).Threads[1].Tid);
  EXPECT_FALSE(Held.KeepHeld());
  EXPECT_EQ(Processes.OpenHandles, handles - 1);
  Held.Release(id);
  EXPECT_TRUE(Process(900).Running());
  EXPECT_EQ(Processes.OpenHandles, 0);
}

// A thread that starts another while the hold lists them: the hold looks
// again until every thread it finds was stopped before it looked. A process
// without a thread yet is held; its first thread is stopped without news.
TEST_F(FirmHoldTest, TheHoldStopsThreadsStartedWhileItLooksAndWaitsForAFirstThread) {
  Processes.Start(900, 600, "C:\\Down\\a.exe").ThreadsStartedWhileListed = 3;
  ASSERT_NE(Hold(900), 0u);
  ASSERT_EQ(Process(900).Threads.size(), 4u);
  for (std::size_t t = 0; t < 4; ++t) EXPECT_EQ(Count(900, t), kMargin);
  EXPECT_FALSE(Held.KeepHeld());

  Processes.Start(901, 600, "C:\\Down\\b.exe").Threads.clear();
  ASSERT_NE(Hold(901), 0u);
  Processes.AddThread(901);
  EXPECT_FALSE(Held.KeepHeld());
  EXPECT_EQ(Count(901), kMargin);

  // Ended, or refusing every suspend: no hold.
  Processes.Start(902, 600, "C:\\Down\\c.exe").Threads.clear();
  auto ended = Processes.Open(902);
  Processes.End(902);
  EXPECT_EQ(Held.Hold(std::move(ended), {902, 0}), 0u);
  Processes.Start(903, 600, "C:\\Down\\d.exe").CanSuspend = false;
  EXPECT_EQ(Hold(903), 0u);
}

// A thread its launcher has near the system's limit takes what room is left;
// the release gives back exactly that.
TEST_F(FirmHoldTest, AThreadNearTheLimitIsHeldByWhatRoomIsLeft) {
  Processes.Start(900, 600, "C:\\Down\\a.exe").Threads[0].SuspendCount = platform::fake::kFakeSuspendLimit - 2;
  const HoldId id = Hold(900);
  ASSERT_NE(id, 0u);
  EXPECT_EQ(Count(900), platform::fake::kFakeSuspendLimit);
  Process(900).ResumeThread(0);
  EXPECT_FALSE(Held.KeepHeld());
  Held.Release(id);
  EXPECT_EQ(Count(900), platform::fake::kFakeSuspendLimit - 3);
}

// The stall relief lets every held process run and holds it again: nothing
// it does meanwhile is news, and threads it started are held too.
TEST_F(FirmHoldTest, TheStallReliefLetsGoAndHoldsAgainOnTheSameBookkeeping) {
  Processes.Start(900, 600, "C:\\Down\\a.exe");
  Processes.Start(901, 600, "C:\\Down\\b.exe").Threads[0].SuspendCount = 1;  // created suspended
  const HoldId a = Hold(900);
  const HoldId b = Hold(901);
  Held.LetGoBriefly();
  EXPECT_TRUE(Process(900).Running());
  EXPECT_EQ(Count(901), 1u);  // its launcher's suspend stays
  Processes.AddThread(900);
  EXPECT_FALSE(Held.KeepHeld());  // let run: not kept, nothing found
  EXPECT_TRUE(Process(900).Running());
  Process(901).ResumeThread(0);  // its launcher lets it start meanwhile
  Held.HoldAgain();
  EXPECT_EQ(Count(900), kMargin);
  EXPECT_EQ(Count(900, 1), kMargin);
  EXPECT_EQ(Count(901), kMargin);
  EXPECT_FALSE(Held.KeepHeld());
  Held.Release(a);
  Held.Release(b);
  EXPECT_TRUE(Process(900).Running());
  EXPECT_TRUE(Process(901).Running());
}

// An earlier run's part is taken over without a call; what something took
// off it meanwhile is topped up; the launcher's part above it stays its own.
TEST_F(FirmHoldTest, ATakenOverHoldKeepsTheEarlierRunsPartAndTheLaunchers) {
  Processes.Start(900, 600, "C:\\Down\\a.exe").Threads[0].SuspendCount = 1 + kMargin;
  Processes.AddThread(900, 3);  // resumed 5 times since the earlier run ended
  const HoldId id = Held.Adopt(Processes.Open(900), {900, 0});
  ASSERT_NE(id, 0u);
  EXPECT_EQ(Calls(ProcessCall::Kind::Suspend), static_cast<int>(kMargin) - 3);
  EXPECT_EQ(Count(900, 1), kMargin);
  Held.Release(id);
  EXPECT_EQ(Count(900), 1u);
  EXPECT_EQ(Count(900, 1), 0u);
}

// The window thread's desk over a process table and its holds, with a
// prompt whose window opens.
struct DeskOver {
  DeskOver(platform::Processes& processes, HeldProcesses& held)
      : Desk{Prompting.Services(processes, Files, Versions, Clock, Rules, held),
             Log,
             Prompting.Info,
             UserSettings,
             "C:\\Kavelin",
             Prompting.View} {}
  [[nodiscard]] std::vector<LogRecord> Logged() const { return test::LogRecordsIn(Files.Contents(kLogPath)); }
  // Whether the prompt shows the process of hold.
  [[nodiscard]] bool Presents(HoldId hold) const {
    return Desk.Prompt().PromptOpen() && Desk.Prompt().Shown().Hold == hold;
  }

  static constexpr const char* kLogPath = "C:\\Kavelin\\Log.dat";
  platform::fake::FakeFileSystem Files;
  test::TestVersions Versions;
  platform::fake::FakeClock Clock;
  RuleStore Rules{Files, "C:\\Kavelin\\Trust.dat"};
  LogStore Log{Files, kLogPath};
  Settings UserSettings;
  test::PromptFakes Prompting{Files};
  DecisionDesk Desk;
  WatchMailbox Mailbox{[] {}};
};

// The window thread learns of a held process found running through the
// mailbox's delivery: logged and announced once in its hold, with the facts
// the prompt has, after its decision, while the prompt still presents it.
struct FoundRunningTest : FirmHoldTest {
  DeskOver Window{Processes, Held};

  FoundRunningTest() { Window.Clock.Now = {2024, 5, 2, 7, 9, 8, 6, 0}; }
  void HandOn(std::uint32_t pid, HoldId id) {
    WatchDecision decision;
    decision.Process.ImagePath = "C:\\Down\\app" + std::to_string(pid) + ".exe";
    decision.Process.CommandLine = "app /x";
    decision.Process.ParentPath = "C:\\Tools\\launcher.exe";
    decision.Process.Pid = pid;
    decision.Process.Hold = id;
    ASSERT_TRUE(Window.Mailbox.Decided(decision));
  }
  void LauncherBursts(std::uint32_t pid) {
    for (std::uint32_t i = 0; i <= kMargin; ++i) Process(pid).ResumeThread(0);
  }
  [[nodiscard]] std::vector<LogRecord> Logged() const { return Window.Logged(); }
};

TEST_F(FoundRunningTest, AHeldProcessFoundRunningIsLoggedAndAnnouncedOnceAfterItsDecision) {
  Processes.Start(900, 600, "C:\\Down\\app900.exe");
  Processes.Start(901, 600, "C:\\Down\\app901.exe");
  Processes.Start(902, 600, "C:\\Down\\app902.exe");
  const HoldId first = Hold(900);
  const HoldId second = Hold(901);
  const HoldId released = Hold(902);

  // Found while still examined by the watch: told once its decision is delivered.
  LauncherBursts(900);
  EXPECT_TRUE(Held.KeepHeld());
  Window.Desk.Receive(Window.Mailbox);
  EXPECT_TRUE(Logged().empty());
  HandOn(900, first);
  HandOn(901, second);
  Window.Desk.Receive(Window.Mailbox);
  EXPECT_EQ(Window.Prompting.Loads(), 1);  // once for the two delivered together
  ASSERT_EQ(Logged().size(), 1u);
  const LogRecord record = Logged()[0];
  EXPECT_EQ(record.Mode, LogMode::AutoFoundRunning);
  EXPECT_EQ(record.ImagePath.Read(), "C:\\Down\\app900.exe");
  EXPECT_EQ(record.CommandLine.Read(), "app /x");
  EXPECT_EQ(record.ParentPath.Read(), "C:\\Tools\\launcher.exe");
  EXPECT_EQ(record.Time.Day, 7);  // when it was told, not when it was judged
  ASSERT_EQ(Window.Prompting.Info.Shown.size(), 1u);
  EXPECT_EQ(Window.Prompting.Info.Shown[0].Mode, LogMode::AutoFoundRunning);

  // Held still: the prompt decides.
  EXPECT_TRUE(Process(900).Stopped());
  EXPECT_TRUE(Held.IsHeld(first));

  // Found after its decision was delivered: told at the next delivery.
  LauncherBursts(901);
  EXPECT_TRUE(Held.KeepHeld());
  Window.Desk.Receive(Window.Mailbox);
  ASSERT_EQ(Logged().size(), 2u);
  EXPECT_EQ(Logged()[1].ImagePath.Read(), "C:\\Down\\app901.exe");

  // Released before it was described: nothing left to tell.
  LauncherBursts(902);
  EXPECT_TRUE(Held.KeepHeld());
  Held.Release(released);
  Window.Desk.Receive(Window.Mailbox);
  EXPECT_EQ(Logged().size(), 2u);
  EXPECT_EQ(Window.Prompting.Info.Shown.size(), 2u);

  // An automatic result: a log of manual decisions only leaves it out.
  Window.UserSettings.LoggerType = kFilterManualOnly;
  Processes.Start(903, 600, "C:\\Down\\app903.exe");
  HandOn(903, Hold(903));
  LauncherBursts(903);
  EXPECT_TRUE(Held.KeepHeld());
  Window.Desk.Receive(Window.Mailbox);
  EXPECT_EQ(Logged().size(), 2u);
  EXPECT_EQ(Window.Prompting.Info.Shown.size(), 3u);
}

// A launcher that keeps letting its held program run is not waited out: the
// program is ended at the check that shows it, logged and announced as such,
// and withdrawn from the prompt. Letting it run once is told and held again.
TEST(ResumePatternTest, AProgramLetRunAgainAndAgainIsEndedAndTold) {
  // Burst: resumed until it runs; SuspendBack: suspended kMargin times (a
  // half of that for SuspendHalfBack).
  enum class Step { Burst, ResumeOnce, SuspendBack, SuspendHalfBack, ClosedThread, Check };
  using enum Step;
  const auto repeat = [](std::size_t times, const std::vector<Step>& steps) {
    std::vector<Step> all;
    for (std::size_t i = 0; i < times; ++i) all.insert(all.end(), steps.begin(), steps.end());
    return all;
  };
  const struct Case {
    const char* What;
    std::vector<Step> Steps;
    bool Ended;
    int ChecksToEnd;  // when ended: the check that ends it, counted from 1
  } cases[] = {
      {"let run once", {Burst, Check, Check, Check, Check}, false, 0},
      {"let run twice", {Burst, Check, Check, Burst, Check}, true, 3},
      {"let run continuously", repeat(5, {Burst, Check}), true, 2},
      // Its launcher resumes right after each check and suspends again just
      // before the next: a check that comes early finds it running, one that
      // comes a little late finds Kavelin's part partly taken off.
      {"phase-locked, missed by most checks",
       {Burst, SuspendBack, Check, Burst, SuspendBack, Check, Burst, Check, SuspendBack, Burst, SuspendHalfBack, Check,
        Burst, SuspendBack, Check, Burst, SuspendHalfBack, Check},
       true,
       6},
      {"resumed once before every check, never running", repeat(5, {ResumeOnce, Check}), true,
       HeldProcesses::kLoweredChecks},
      {"given a thread Kavelin cannot open", {Check, ClosedThread, Check}, true, 2},
  };
  for (const Case& c : cases) {
    platform::fake::FakeProcesses processes;
    HeldProcesses held;
    DeskOver window{processes, held};
    processes.Start(900, 600, "C:\\Down\\app.exe");
    const HoldId id = held.Hold(processes.Open(900), {900, 0});
    ASSERT_NE(id, 0u) << c.What;
    WatchDecision decision;
    decision.Process.ImagePath = "C:\\Down\\app.exe";
    decision.Process.Pid = 900;
    decision.Process.Hold = id;
    ASSERT_TRUE(window.Mailbox.Decided(decision));
    window.Desk.Receive(window.Mailbox);  // presented, and described for telling
    ASSERT_TRUE(window.Presents(id)) << c.What;

    int checks = 0;
    int endedAt = 0;
    for (const Step step : c.Steps) {
      FakeProcess* process = processes.Find(900);
      if (process == nullptr) break;
      switch (step) {
        case Burst:
          while (process->Threads[0].SuspendCount > 0) process->ResumeThread(0);
          break;
        case ResumeOnce: process->ResumeThread(0); break;
        case SuspendBack: process->SuspendThreads(kMargin); break;
        case SuspendHalfBack: process->SuspendThreads(kMargin / 2); break;
        case ClosedThread: processes.AddThread(900).CanOpen = false; break;
        case Check:
          ++checks;
          (void)held.KeepHeld();
          window.Desk.Receive(window.Mailbox);
          if (endedAt == 0 && processes.Find(900) == nullptr) endedAt = checks;
          break;
      }
    }
    const std::vector<LogRecord> logged = window.Logged();
    if (!c.Ended) {
      EXPECT_EQ(endedAt, 0) << c.What;
      EXPECT_TRUE(held.IsHeld(id)) << c.What;
      EXPECT_TRUE(processes.Find(900)->Stopped()) << c.What;
      ASSERT_EQ(logged.size(), 1u) << c.What;
      EXPECT_EQ(logged[0].Mode, LogMode::AutoFoundRunning) << c.What;
      EXPECT_TRUE(window.Presents(id)) << c.What;
      continue;
    }
    EXPECT_EQ(endedAt, c.ChecksToEnd) << c.What;
    EXPECT_FALSE(held.IsHeld(id)) << c.What;
    ASSERT_FALSE(logged.empty()) << c.What;
    EXPECT_EQ(logged.back().Mode, LogMode::AutoEndedResumed) << c.What;
    EXPECT_EQ(logged.back().ImagePath.Read(), "C:\\Down\\app.exe") << c.What;
    ASSERT_FALSE(window.Prompting.Info.Shown.empty()) << c.What;
    EXPECT_EQ(window.Prompting.Info.Shown.back().Mode, LogMode::AutoEndedResumed) << c.What;
    EXPECT_FALSE(window.Desk.Prompt().PromptOpen()) << c.What;  // withdrawn: nothing else waits
    EXPECT_EQ(processes.OpenHandles, 0) << c.What;
    EXPECT_TRUE(held.Held().empty()) << c.What;
  }
}

// Ended before its decision was handed on: told once it is.
TEST_F(FoundRunningTest, AProgramEndedBeforeItsDecisionWasHandedOnIsToldWhenItIs) {
  Processes.Start(900, 600, "C:\\Down\\app900.exe");
  const HoldId id = Hold(900);
  for (int i = 0; i < 2; ++i) {
    LauncherBursts(900);
    (void)Held.KeepHeld();
  }
  EXPECT_EQ(Processes.Find(900), nullptr);
  Window.Desk.Receive(Window.Mailbox);
  EXPECT_TRUE(Logged().empty());
  HandOn(900, id);
  Window.Desk.Receive(Window.Mailbox);
  ASSERT_EQ(Logged().size(), 1u);
  EXPECT_EQ(Logged()[0].Mode, LogMode::AutoEndedResumed);
  EXPECT_FALSE(Window.Desk.Prompt().PromptOpen());  // withdrawn as soon as presented
  Window.Desk.Receive(Window.Mailbox);
  EXPECT_EQ(Logged().size(), 1u);
}

}  // namespace
}  // namespace kavelin
