// The window thread out of memory while it takes the watch's decisions: a
// held process the desk cannot queue is let run by the desk itself (no prompt
// would ever decide it), a record it cannot make is lost, and each leaves one
// line in the diagnostics.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/failing_allocation.h"
#include "support/recorded_diagnostics.h"
#include "watch/watch_rig.h"

namespace kavelin::test {
namespace {

constexpr std::uint32_t kPid = 700;
constexpr const char* kPath = "C:\\Program Files\\Some Vendor\\Tool.exe";

WatchDecision Decision(WatchDecision::Kind what) {
  WatchDecision decision;
  decision.What = what;
  decision.Process.Pid = kPid;
  decision.Process.ImagePath = kPath;
  return decision;
}

TEST(DeskFailureNotesTest, WhatCannotBeTakenIsWrittenDownAndAHeldProcessThatCannotBeQueuedRuns) {
  const auto take = [](DecisionDesk& desk, const WatchDecision& decision) { desk.Take(decision); };
  const struct Case {
    const char* Line;
    WatchDecision::Kind What;
    std::function<void(DecisionDesk&, const WatchDecision&)> Take;
    bool LetRun;  // held when handed over, and let run by the desk
  } cases[] = {
      {"intake: no memory to queue a held process, PID 700", WatchDecision::Kind::Held, take, true},
      {"intake: recording an automatic decision failed, PID 700", WatchDecision::Kind::Banned, take, false},
      {"intake: recording a process found running failed, PID 700", WatchDecision::Kind::Held,
       [](DecisionDesk& desk, const WatchDecision& decision) { desk.FoundRunning(decision.Process); }, false},
  };
  for (const Case& c : cases) {
    WatchRig rig;
    WatchDecision decision = Decision(c.What);
    if (c.LetRun) {
      rig.StartProgram(kPid, 600, kPath);
      decision.Process.Hold = rig.Held.Hold(rig.Processes.Open(kPid), {kPid, rig.Processes.Find(kPid)->CreationTime});
      ASSERT_NE(decision.Process.Hold, 0u) << c.Line;
    }
    const RecordedDiagnostics diagnostics;
    {
      const FailingAllocation failing;
      c.Take(rig.Desk, decision);
      EXPECT_TRUE(failing.Failed()) << c.Line;
    }
    if (c.LetRun) {
      EXPECT_TRUE(rig.Processes.Find(kPid)->Running()) << c.Line;
      EXPECT_EQ(rig.Held.Count(), 0u) << c.Line;
    }
    EXPECT_TRUE(rig.QueuedPids().empty()) << c.Line;
    EXPECT_EQ(rig.Presented(), 0) << c.Line;
    EXPECT_EQ(diagnostics.Lines(), std::vector<std::string>{c.Line});
  }
}

}  // namespace
}  // namespace kavelin::test
