// The window thread out of memory while it takes the watch's decisions: a
// held process it cannot queue is handed back to be let run, a record it
// cannot make is lost, and each leaves one line in the diagnostics.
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

WatchDecision Decision(WatchDecision::Kind what) {
  WatchDecision decision;
  decision.What = what;
  decision.Process.Pid = kPid;
  decision.Process.ImagePath = "C:\\Program Files\\Some Vendor\\Tool.exe";
  return decision;
}

TEST(IntakeFailureNotesTest, WhatCannotBeTakenIsToldAndWrittenDown) {
  const struct Case {
    const char* Line;
    WatchDecision::Kind What;
    // False when handed back to be let run.
    std::function<bool(DecisionIntake&, const WatchDecision&)> Take;
    bool TakenBack;
  } cases[] = {
      {"intake: no memory to queue a held process, PID 700", WatchDecision::Kind::Held,
       [](DecisionIntake& intake, const WatchDecision& decision) { return intake.Take(decision); }, true},
      {"intake: recording an automatic decision failed, PID 700", WatchDecision::Kind::Banned,
       [](DecisionIntake& intake, const WatchDecision& decision) { return intake.Take(decision); }, false},
      {"intake: recording a process found running failed, PID 700", WatchDecision::Kind::Held,
       [](DecisionIntake& intake, const WatchDecision& decision) {
         intake.FoundRunning(decision.Process);
         return true;
       },
       false},
  };
  for (const Case& c : cases) {
    WatchRig rig;
    const WatchDecision decision = Decision(c.What);
    const RecordedDiagnostics diagnostics;
    bool taken = false;
    {
      const FailingAllocation failing;
      taken = c.Take(rig.Intake, decision);
      EXPECT_TRUE(failing.Failed()) << c.Line;
    }
    EXPECT_EQ(taken, !c.TakenBack) << c.Line;
    EXPECT_TRUE(rig.QueuedPids().empty()) << c.Line;
    EXPECT_EQ(rig.Ui.Presented, 0) << c.Line;
    EXPECT_EQ(diagnostics.Lines(), std::vector<std::string>{c.Line});
  }
}

}  // namespace
}  // namespace kavelin::test
