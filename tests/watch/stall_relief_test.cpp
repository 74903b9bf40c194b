#include <gtest/gtest.h>

#include <string>
#include <chrono>
#include <future>
#include <vector>

#include "platform/fake/fake_processes.h"
#include "platform/fake/fake_system_paths.h"
#include "platform/fake/fake_thread_waits.h"
#include "support/recorded_diagnostics.h"
#include "watch/held_processes.h"
#include "watch/system_starters.h"
#include "watch/stall_relief.h"

namespace kavelin {
namespace {

using platform::fake::ProcessCall;
using Kind = ProcessCall::Kind;

// The watch thread's side of a window thread that stops answering (it waits
// for a held process) unless the test beats for it.
struct StallReliefTest : testing::Test {
  platform::fake::FakeProcesses Processes;
  HeldProcesses Held;
  FileWaits WindowFiles;
  StallRelief Relief{Held, &WindowFiles};
  std::uint64_t Now = 50'000;
  int BeatRequests = 0;

  StallReliefTest() {
    Processes.Start(900, 600, "C:\\a.exe");
    Processes.Start(901, 600, "C:\\b.exe");
  }
  // Watch rounds every 10 ms for ms; beating says whether the window thread answers.
  void Run(std::uint64_t ms, bool beating) {
    for (const std::uint64_t end = Now + ms; Now < end; Now += 10) {
      if (Relief.Check(Now)) {
        ++BeatRequests;
        if (beating) Relief.Beat(Now);
      }
    }
  }
  bool Stopped(std::uint32_t pid) { return Processes.Find(pid)->Stopped(); }
  bool Running(std::uint32_t pid) { return Processes.Find(pid)->Running(); }
  HoldId Hold(std::uint32_t pid) { return Held.Hold(Processes.Open(pid), {pid, 0}); }
};

TEST_F(StallReliefTest, AnAnsweringWindowThreadIsLeftAloneAndAskedAboutFiveTimesASecond) {
  ASSERT_NE(Hold(900), 0u);
  Run(5000, true);
  EXPECT_EQ(Relief.Reliefs(), 0);
  EXPECT_TRUE(Stopped(900));
  EXPECT_GE(BeatRequests, 24);
  EXPECT_LE(BeatRequests, 27);
}

TEST_F(StallReliefTest, AStalledWindowThreadGetsItsHeldProcessesLetGoBrieflyOnceASecond) {
  test::RecordedDiagnostics notes;
  ASSERT_NE(Hold(900), 0u);
  ASSERT_NE(Hold(901), 0u);
  Run(990, false);
  EXPECT_EQ(Relief.Reliefs(), 0);  // silence shorter than a second is no stall
  Run(20, false);
  EXPECT_EQ(Relief.Reliefs(), 1);
  EXPECT_TRUE(Running(900));  // running, so that it lets go of what the window thread waits for
  EXPECT_TRUE(Running(901));
  Run(100, false);
  EXPECT_TRUE(Stopped(900));  // and held again
  EXPECT_TRUE(Stopped(901));
  Run(3000, false);
  EXPECT_EQ(Relief.Reliefs(), 4);
  EXPECT_EQ(Relief.TakeEndedStall(), 0u);  // told once it has ended, not while it lasts
  // The window thread answers again: no more reliefs.
  Relief.Beat(Now);
  Run(3000, true);
  EXPECT_EQ(Relief.Reliefs(), 4);
  EXPECT_TRUE(Stopped(900));
  EXPECT_EQ(Held.Count(), 2u);
  // From the last answer before it to the first after it; told once.
  EXPECT_EQ(Relief.TakeEndedStall(), 4110u);
  EXPECT_EQ(Relief.TakeEndedStall(), 0u);
  // The stall is written down when it begins and when it ends, not at each relief.
  const std::vector<std::string> lines = notes.Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].rfind("relief: the window thread has not answered for a second", 0), 0u) << lines[0];
  EXPECT_EQ(lines[1].rfind("relief: the window thread answers again; held programs were let run 4 times", 0), 0u)
      << lines[1];
}

TEST_F(StallReliefTest, AWindowThreadWaitingOnAFileLetsNoHeldProgramRun) {
  test::RecordedDiagnostics notes;
  ASSERT_NE(Hold(900), 0u);
  {
    // Trust.dat held up by another program's oplock, say, for two seconds:
    // nothing let run, so nothing to tell the user once it ends.
    const FileWaits::Scope wait(WindowFiles);
    Run(2000, false);
    Relief.Beat(Now);
    Run(20, true);
    EXPECT_EQ(Relief.TakeEndedStall(), 0u);
    // And again, for five seconds.
    Run(5000, false);
    EXPECT_EQ(Relief.Reliefs(), 0);
    EXPECT_TRUE(Stopped(900));
  }
  // Still silent, and no longer on a file: whatever it waits on now may be held.
  Run(20, false);
  EXPECT_EQ(Relief.Reliefs(), 1);
  Run(100, false);
  Relief.Beat(Now);
  Run(20, true);
  EXPECT_EQ(Relief.TakeEndedStall(), 5140u);
  const std::vector<std::string> lines = notes.Lines();
  ASSERT_EQ(lines.size(), 5u);
  for (const std::size_t i : {0u, 2u}) {
    EXPECT_EQ(lines[i].rfind("relief: the window thread has waited on a file for a second: held programs stay held", 0),
              0u)
        << lines[i];
  }
  EXPECT_EQ(lines[1].rfind("relief: the window thread answers again; held programs were let run 0 times", 0), 0u)
      << lines[1];
  EXPECT_EQ(lines[3].rfind("relief: the window thread has not answered for a second", 0), 0u) << lines[3];
  EXPECT_EQ(lines[4].rfind("relief: the window thread answers again; held programs were let run 1 times", 0), 0u)
      << lines[4];
}

// Where the system tells what the window thread waits on, a stall lets run
// only the held programs along that chain: a program Kavelin does not hold
// that hangs the window thread frees none of the held ones.
TEST(StallReliefWaitChainTest, OnlyAHeldProgramTheWindowThreadWaitsOnIsLetRun) {
  constexpr std::uint32_t kWindowThread = 4711;
  const struct Case {
    const char* What;
    bool Told;
    std::vector<std::uint32_t> Chain;
    bool ARuns, BRuns, CRuns;
    const char* Note;
  } cases[] = {
      {"waits on held A", true, {900}, true, false, false, "and waits on a held program: that one let run a moment"},
      {"waits on an unheld program that waits on held B", true, {777, 901}, false, true, false, "that one let run"},
      {"waits on an unheld program (a hung window)", true, {777}, false, false, false, "waits on no held program"},
      {"waits on no other thread", true, {}, false, false, false, "waits on no held program"},
      {"the system does not tell", false, {}, true, true, true, "held programs let run a moment"},
      // A call that needs a COM server: a service host starts B and the call
      // waits on it. C names the same PID as its parent, but is older than
      // the service host under it now: its parent was another, since ended.
      {"waits on a service host, which started held B", true, {650}, false, true, false, "that one let run"},
      {"waits on a hung program, whose held child A stays held", true, {600}, false, false, false, "no held program"},
  };
  for (const Case& c : cases) {
    test::RecordedDiagnostics notes;
    platform::fake::FakeProcesses processes;
    processes.Start(902, 650, "C:\\c.exe");
    processes.Start(650, 640, "C:\\Windows\\System32\\svchost.exe");
    processes.Start(900, 600, "C:\\a.exe");
    processes.Start(901, 650, "C:\\Windows\\System32\\dllhost.exe");
    processes.Start(777, 600, "C:\\hung.exe");
    platform::fake::FakeSystemPaths paths;
    SystemStarters starters(processes, paths);
    platform::fake::FakeThreadWaits waits;
    if (c.Told) waits.Chains[kWindowThread] = c.Chain;
    HeldProcesses held;
    StallRelief relief(held, nullptr, {&waits, kWindowThread, &starters});
    ASSERT_NE(held.Hold(processes.Open(900), {.Pid = 900, .ParentPid = 600}), 0u);
    ASSERT_NE(held.Hold(processes.Open(901),
                        {.Pid = 901, .CreationTime = processes.Find(901)->CreationTime, .ParentPid = 650}),
              0u);
    ASSERT_NE(held.Hold(processes.Open(902),
                        {.Pid = 902, .CreationTime = processes.Find(902)->CreationTime, .ParentPid = 650}),
              0u);
    std::uint64_t now = 50'000;
    const auto run = [&](std::uint64_t ms) {
      for (const std::uint64_t end = now + ms; now < end; now += 10) (void)relief.Check(now);
    };
    run(1010);
    EXPECT_EQ(processes.Find(900)->Running(), c.ARuns) << c.What;
    EXPECT_EQ(processes.Find(901)->Running(), c.BRuns) << c.What;
    EXPECT_EQ(processes.Find(902)->Running(), c.CRuns) << c.What;
    run(100);
    EXPECT_TRUE(processes.Find(900)->Stopped()) << c.What;  // held again
    EXPECT_TRUE(processes.Find(901)->Stopped()) << c.What;
    EXPECT_TRUE(processes.Find(902)->Stopped()) << c.What;
    run(3000);  // the stall goes on: asked once a second, told once
    EXPECT_EQ(waits.Asked, 4) << c.What;
    EXPECT_EQ(relief.Reliefs(), c.ARuns || c.BRuns || c.CRuns ? 4 : 0) << c.What;
    const std::vector<std::string> lines = notes.Lines();
    ASSERT_EQ(lines.size(), 1u) << c.What;
    EXPECT_NE(lines[0].find(c.Note), std::string::npos) << c.What << ": " << lines[0];
  }
}

TEST(SystemStartersTest, AreTheServiceManagerAndServiceHostsOfTheSystemFolderOnly) {
  platform::fake::FakeSystemPaths paths;
  platform::fake::FakeProcesses processes;
  processes.Start(300, 4, "C:\\Users\\a\\services.exe");
  processes.Start(640, 4, "C:\\Windows\\System32\\SERVICES.EXE");
  processes.Start(650, 640, "C:\\Windows\\System32\\svchost.exe");
  processes.Start(660, 640, "C:\\Windows\\System32\\dllhost.exe");
  SystemStarters starters(processes, paths);
  EXPECT_FALSE(starters.StartsForOthers(300));
  EXPECT_TRUE(starters.StartsForOthers(640));
  EXPECT_TRUE(starters.StartsForOthers(650));
  EXPECT_FALSE(starters.StartsForOthers(660));
  EXPECT_FALSE(starters.StartsForOthers(999));  // not running
}

TEST_F(StallReliefTest, AProcessReleasedWhileLetGoRunsOnAndIsNotHeldAgain) {
  const HoldId allowed = Hold(900);
  const HoldId blocked = Hold(901);
  Run(1010, false);
  ASSERT_TRUE(Relief.LettingGo());
  Processes.Calls.clear();
  Held.Release(allowed);  // the prompt decides "允许" meanwhile: no second resume
  Processes.End(901);     // "阻止": it is ended
  Held.Forget(blocked);
  Run(200, false);
  EXPECT_TRUE(Processes.Calls.empty());
  EXPECT_TRUE(Running(900));
  EXPECT_EQ(Held.Count(), 0u);
}

TEST_F(StallReliefTest, NothingHeldNothingAskedAndAFirstHoldStartsTheClock) {
  Run(5000, false);
  EXPECT_EQ(BeatRequests, 0);
  EXPECT_EQ(Relief.Reliefs(), 0);
  ASSERT_NE(Hold(900), 0u);  // the window thread was idle until now
  Run(500, false);
  EXPECT_EQ(Relief.Reliefs(), 0);
}

// Each path out of a hold, with and without a stall relief that let the
// process run meanwhile: Kavelin's part is taken off once, leaving the
// process as if never held, and a process that took the PID of an ended held
// one is never touched.
TEST(HeldProcessesTest, EveryWayOutResumesOnceAndNeverReachesTheNextProcessUnderThePid) {
  enum class Way { Release, End, EndedThenForget, ReleaseAll };
  const struct Case {
    Way WayOut;
    bool Relief;  // let go briefly before the decision
    bool ReliefOver;
  } cases[] = {
      {Way::Release, false, false},    {Way::Release, true, false},    {Way::Release, true, true},
      {Way::End, false, false},        {Way::End, true, false},        {Way::EndedThenForget, false, false},
      {Way::ReleaseAll, false, false}, {Way::ReleaseAll, true, false},
  };
  for (const Case& c : cases) {
    platform::fake::FakeProcesses processes;
    processes.Start(900, 600, "C:\\a.exe");
    HeldProcesses held;
    const HoldId id = held.Hold(processes.Open(900), {900, 0});
    ASSERT_NE(id, 0u);
    if (c.Relief) held.LetGoBriefly();
    if (c.ReliefOver) held.HoldAgain();
    switch (c.WayOut) {
      case Way::Release: held.Release(id); break;
      case Way::End: EXPECT_TRUE(held.End(id, 0)); break;
      case Way::EndedThenForget:
        processes.End(900);
        held.Forget(id);
        break;
      case Way::ReleaseAll: held.ReleaseAll(); break;
    }
    if (const auto* process = processes.Find(900)) {
      EXPECT_TRUE(process->Running()) << static_cast<int>(c.WayOut);
    }
    EXPECT_EQ(held.Count(), 0u);
    EXPECT_EQ(processes.OpenHandles, 0);
    // Nothing later reaches the process through the spent hold.
    held.Release(id);
    held.LetGoBriefly();
    EXPECT_FALSE(held.End(id, 0));
    if (const auto* process = processes.Find(900)) {
      EXPECT_TRUE(process->Running());
    }
  }

  // A held and then ended; B gets its PID and is held in turn. Whether the
  // user lets A run or blocks it, B is not touched.
  for (const bool allow : {true, false}) {
    platform::fake::FakeProcesses processes;
    processes.Start(900, 600, "C:\\a.exe");
    HeldProcesses held;
    const HoldId a = held.Hold(processes.Open(900), {900, 1});
    processes.End(900);
    processes.Start(900, 600, "C:\\b.exe");
    const HoldId b = held.Hold(processes.Open(900), {900, 2});
    if (allow) {
      held.Release(a);
    } else {
      EXPECT_TRUE(held.End(a, 0));  // A has ended, which is all that was asked
    }
    ASSERT_NE(processes.Find(900), nullptr);
    EXPECT_TRUE(processes.Find(900)->Stopped());  // B still held
    EXPECT_TRUE(held.IsHeld(b));
    held.Release(b);
    EXPECT_TRUE(processes.Find(900)->Running());
  }
}

TEST(HeldProcessesTest, WhatCannotBeSuspendedOrEndedIsNeverCountedAsHeldOrEnded) {
  platform::fake::FakeProcesses processes;
  processes.Start(900, 600, "C:\\a.exe").CanSuspend = false;
  processes.Start(901, 600, "C:\\b.exe").CanTerminate = false;
  HeldProcesses held;
  EXPECT_EQ(held.Hold(processes.Open(900), {900, 0}), 0u);
  EXPECT_EQ(held.Hold(nullptr, {902, 0}), 0u);  // could not be opened
  const HoldId unkillable = held.Hold(processes.Open(901), {901, 0});
  ASSERT_NE(unkillable, 0u);
  EXPECT_FALSE(held.End(unkillable, 0));
  EXPECT_TRUE(held.IsHeld(unkillable));  // still held: the user can still let it run
  EXPECT_EQ(held.Held(), (std::vector<HeldProcess>{{901, 0}}));
  held.Release(unkillable);
  EXPECT_TRUE(processes.Find(901)->Running());
  EXPECT_EQ(processes.OpenHandles, 0);
}

// The system's wait for a process to end happens with the holds free: a
// process that takes a while to die (stuck in the kernel) holds up no other
// hold, check or relief, whether its prompt ends it or the check ends it for
// being let run; and one that will not die is held as before.
TEST(HeldProcessesTest, EndingAProcessThatTakesAWhileToDieHoldsUpNobodyElse) {
  for (const bool byCheck : {false, true}) {
    for (const bool dies : {true, false}) {
      const std::string what = std::string(byCheck ? "check" : "prompt") + (dies ? ", dies" : ", will not die");
      platform::fake::FakeProcesses processes;
      HeldProcesses held;
      processes.Start(900, 600, "C:\a.exe");
      const HoldId id = held.Hold(processes.Open(900), {900, 0});
      ASSERT_NE(id, 0u) << what;
      bool othersWentOn = false;
      processes.Find(900)->CanTerminate = dies;
      processes.Find(900)->WhileEnding = [&] {
        auto other = std::async(std::launch::async, [&] { return held.Count(); });
        othersWentOn = other.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
      };
      if (byCheck) {
        for (int i = 0; i < 2; ++i) {  // let run twice over: ended
          platform::fake::FakeProcess& process = *processes.Find(900);
          while (process.Threads[0].SuspendCount > 0) process.ResumeThread(0);
          (void)held.KeepHeld();
        }
      } else {
        EXPECT_EQ(held.End(id, 0), dies) << what;
      }
      EXPECT_TRUE(othersWentOn) << what;
      EXPECT_EQ(held.IsHeld(id), !dies) << what;
      if (dies) continue;
      EXPECT_TRUE(processes.Find(900)->Stopped()) << what;
      EXPECT_EQ(held.Held(), (std::vector<HeldProcess>{{900, 0}})) << what;
      held.Release(id);
      EXPECT_TRUE(processes.Find(900)->Running()) << what;
    }
  }
}

// The relief lets it go, its prompt ends it, and the relief holds the others
// again while it is out of the list: one that will not die is held again too.
TEST(HeldProcessesTest, AProcessThatWillNotDieIsHeldAgainWhenTheReliefEndedMeanwhile) {
  platform::fake::FakeProcesses processes;
  HeldProcesses held;
  processes.Start(900, 600, "C:\\a.exe").CanTerminate = false;
  const HoldId id = held.Hold(processes.Open(900), {900, 0});
  ASSERT_NE(id, 0u);
  held.LetGoBriefly();
  processes.Find(900)->WhileEnding = [&] { std::async(std::launch::async, [&] { held.HoldAgain(); }).wait(); };
  EXPECT_FALSE(held.End(id, 0));
  EXPECT_TRUE(processes.Find(900)->Stopped());
  EXPECT_TRUE(held.IsHeld(id));
  held.Release(id);
  EXPECT_TRUE(processes.Find(900)->Running());
}

}  // namespace
}  // namespace kavelin
