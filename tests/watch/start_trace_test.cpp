/*
 * Checks StartTrace against FakeProcessTrace, with RecordedDiagnostics catching each diagnostic
 * line. Start stops a leftover session of the same name before making its own, and that session is
 * stopped by name when the StartTrace leaves scope. Sent events wait until Take hands over the
 * start events among them. A refusal is said once however often Start is asked, an outside stop
 * turns Running off with one line, and events past kMostKept are dropped with a single line.
 */
#include "watch/start_trace.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/fake/fake_process_trace.h"
#include "start_event_bytes.h"
#include "support/recorded_diagnostics.h"

namespace kavelin::test {
namespace {

using platform::TraceStart;
using platform::fake::FakeProcessTrace;

TEST(StartTraceTest, ASessionLeftByAnEarlierRunIsStoppedAndMadeAnew) {
  RecordedDiagnostics noted;
  FakeProcessTrace system;
  // Leaving the name in Sessions stands for a leftover session, so Start must stop it first:
  // Stopped then names it and Starts counts one.
  system.Sessions.insert(kTraceSessionName);  // Kavelin died with it running
  {
    StartTrace trace(system);
    ASSERT_TRUE(trace.Start());
    EXPECT_TRUE(trace.Running());
    EXPECT_EQ(system.Stopped, std::vector<std::string>{kTraceSessionName});
    EXPECT_EQ(system.Starts, 1);
    EXPECT_EQ(noted.Lines().size(), 1u);  // the stop, written down

    system.Send(StartEvent({.Pid = 7, .CreationTime = 5, .ParentPid = 6, .ImageName = u"C:\\a.exe"}, 6));
    // Version 3 layout, with creator 9 rather than the parent 6; CreatorPid follows the event's
    // creator.
    system.Send(StartEvent({.Pid = 8, .CreationTime = 5, .ParentPid = 6, .ImageName = u"C:\\b.exe"}, 9, 3));
    // First field 2, where StartEvent always gives 1, so Take leaves it out.
    system.Send({2, 2, 6, {}});  // not a start
    std::vector<ProcessStartEvent> starts;
    trace.Take(starts);
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(starts[0].Pid, 7u);
    EXPECT_EQ(starts[1].Pid, 8u);
    EXPECT_EQ(starts[1].CreatorPid, 9u);
    // The second Take leaves the vector empty, so Take replaces its contents and nothing is handed
    // over twice.
    trace.Take(starts);
    EXPECT_TRUE(starts.empty());
  }
  // Stopped at the end, by its name: nothing is left running.
  EXPECT_TRUE(system.Sessions.empty());
  // One stop for the leftover at Start, one for its own session at the end of the scope.
  EXPECT_EQ(system.Stopped.size(), 2u);
}

TEST(StartTraceTest, WhereTheTraceCannotBeHadItIsSaidOnceAndNothingRuns) {
  struct Case {
    TraceStart Refusal;
    const char* Said;
  };
  const Case cases[] = {
      {TraceStart::Denied, "trace: the process start trace needs administrator rights"},
      {TraceStart::Unavailable, "trace: this system has no process start trace"},
      {TraceStart::Failed, "trace: the process start trace cannot be had"},
  };
  for (const Case& c : cases) {
    RecordedDiagnostics noted;
    FakeProcessTrace system;
    system.Refusal = c.Refusal;
    system.RefusalError = 5;
    StartTrace trace(system);
    EXPECT_FALSE(trace.Start());
    EXPECT_FALSE(trace.Start());  // asked again: said no more
    EXPECT_FALSE(trace.Running());
    const std::vector<std::string> lines = noted.Lines();
    ASSERT_EQ(lines.size(), 1u) << c.Said;
    EXPECT_EQ(lines[0].rfind(c.Said, 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find("error 5"), std::string::npos) << lines[0];
  }
}

TEST(StartTraceTest, ASessionStoppedByAnotherProgramIsSaidAndTheTraceGoesOff) {
  RecordedDiagnostics noted;
  FakeProcessTrace system;
  StartTrace trace(system);
  ASSERT_TRUE(trace.Start());
  system.AwaitConsumer();
  ASSERT_TRUE(system.StopSession(kTraceSessionName));  // another program, by the name
  // The stop is noticed asynchronously, so Running is polled for up to about a second.
  for (int i = 0; i < 1000 && trace.Running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_FALSE(trace.Running());
  ASSERT_EQ(noted.Lines().size(), 1u);
  EXPECT_NE(noted.Lines()[0].find("stopped by another program"), std::string::npos) << noted.Lines()[0];
}

TEST(StartTraceTest, StartsBeyondWhatIsKeptAreDroppedAndSaid) {
  RecordedDiagnostics noted;
  FakeProcessTrace system;
  StartTrace trace(system);
  ASSERT_TRUE(trace.Start());
  const auto event = StartEvent({.Pid = 7, .CreationTime = 5, .ParentPid = 6, .ImageName = u"C:\\a.exe"}, 6);
  // Three more than kMostKept are sent before any Take; the extra three are lost and the loss is
  // said in one line, not one per event.
  for (std::size_t i = 0; i < StartTrace::kMostKept + 3; ++i) system.Send(event);
  std::vector<ProcessStartEvent> starts;
  trace.Take(starts);
  EXPECT_EQ(starts.size(), StartTrace::kMostKept);
  ASSERT_EQ(noted.Lines().size(), 1u);
  EXPECT_NE(noted.Lines()[0].find("dropped"), std::string::npos);
}

}  // namespace
}  // namespace kavelin::test
