#include <gtest/gtest.h>

#include <vector>

#include "platform/fake/fake_processes.h"
#include "watch/held_processes.h"
#include "watch/stall_relief.h"

namespace kavelin {
namespace {

using platform::fake::ProcessCall;
using Kind = ProcessCall::Kind;

// The watch thread's side of a window thread that stops answering (it waits
// for a held process) unless the test beats for it.
struct StallReliefTest : testing::Test {
  platform::fake::FakeProcesses processes;
  HeldProcesses held{processes};
  StallRelief relief{held};
  std::uint64_t now = 50'000;
  int beatRequests = 0;

  StallReliefTest() {
    processes.Start(900, 600, "C:\\a.exe");
    processes.Start(901, 600, "C:\\b.exe");
  }
  // Watch rounds every 10 ms for ms; beating says whether the window thread answers.
  void Run(std::uint64_t ms, bool beating) {
    for (const std::uint64_t end = now + ms; now < end; now += 10) {
      if (relief.Check(now)) {
        ++beatRequests;
        if (beating) relief.Beat(now);
      }
    }
  }
  int Suspended(std::uint32_t pid) { return processes.Find(pid)->SuspendCount; }
};

TEST_F(StallReliefTest, AnAnsweringWindowThreadIsLeftAloneAndAskedAboutFiveTimesASecond) {
  ASSERT_TRUE(held.Hold({900, 0}));
  Run(5000, true);
  EXPECT_EQ(relief.Reliefs(), 0);
  EXPECT_EQ(Suspended(900), 1);
  EXPECT_GE(beatRequests, 24);
  EXPECT_LE(beatRequests, 27);
}

TEST_F(StallReliefTest, AStalledWindowThreadGetsItsHeldProcessesLetGoBrieflyOnceASecond) {
  ASSERT_TRUE(held.Hold({900, 0}));
  ASSERT_TRUE(held.Hold({901, 0}));
  Run(990, false);
  EXPECT_EQ(relief.Reliefs(), 0);  // silence shorter than a second is no stall
  Run(20, false);
  EXPECT_EQ(relief.Reliefs(), 1);
  EXPECT_EQ(Suspended(900), 0);  // running, so that it lets go of what the window thread waits for
  EXPECT_EQ(Suspended(901), 0);
  Run(100, false);
  EXPECT_EQ(Suspended(900), 1);  // and held again
  EXPECT_EQ(Suspended(901), 1);
  Run(3000, false);
  EXPECT_EQ(relief.Reliefs(), 4);
  // The window thread answers again: no more reliefs.
  relief.Beat(now);
  Run(3000, true);
  EXPECT_EQ(relief.Reliefs(), 4);
  EXPECT_EQ(Suspended(900), 1);
  EXPECT_EQ(held.Count(), 2u);
}

TEST_F(StallReliefTest, AProcessReleasedWhileLetGoRunsOnAndIsNotHeldAgain) {
  ASSERT_TRUE(held.Hold({900, 0}));
  ASSERT_TRUE(held.Hold({901, 0}));
  Run(1010, false);
  ASSERT_TRUE(relief.LettingGo());
  processes.Calls.clear();
  held.Release(900);  // the prompt decides "允许" meanwhile: no second resume
  held.Forget(901);   // "阻止": it is ended
  Run(200, false);
  EXPECT_TRUE(processes.Calls.empty());
  EXPECT_EQ(Suspended(900), 0);
  EXPECT_EQ(held.Count(), 0u);
}

TEST_F(StallReliefTest, NothingHeldNothingAskedAndAFirstHoldStartsTheClock) {
  Run(5000, false);
  EXPECT_EQ(beatRequests, 0);
  EXPECT_EQ(relief.Reliefs(), 0);
  ASSERT_TRUE(held.Hold({900, 0}));  // the window thread was idle until now
  Run(500, false);
  EXPECT_EQ(relief.Reliefs(), 0);
}

TEST(HeldProcessesTest, OneResumeForOneHoldAndNothingForWhatCannotBeHeld) {
  platform::fake::FakeProcesses processes;
  processes.Start(900, 600, "C:\\a.exe");
  processes.Start(901, 600, "C:\\b.exe").CanOpen = false;
  HeldProcesses held(processes);
  EXPECT_TRUE(held.Hold({900, 5}));
  EXPECT_FALSE(held.Hold({901, 6}));
  EXPECT_FALSE(held.Hold({902, 7}));  // not running
  EXPECT_EQ(held.Held(), (std::vector<HeldProcess>{{900, 5}}));
  held.Release(900);
  std::vector<ProcessCall> calls900;
  for (const ProcessCall& call : processes.Calls) {
    if (call.Pid == 900) calls900.push_back(call);
  }
  EXPECT_EQ(calls900, (std::vector<ProcessCall>{{Kind::Suspend, 900}, {Kind::Resume, 900}}));
  EXPECT_EQ(processes.Find(900)->SuspendCount, 0);
  EXPECT_EQ(held.Count(), 0u);
}

}  // namespace
}  // namespace kavelin
