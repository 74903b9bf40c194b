/*
 * DecideClose turns why Kavelin is closing, how many programs still wait for a decision, the
 * user's answer and whether policy locks protection on into one close decision, showing at most
 * one message box; RunClosingSteps runs every exit step in order even when some throw or are
 * empty, and writes one diagnostics line for each failure.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/exit_sequence.h"
#include "platform/fake/fake_message_boxes.h"
#include "support/recorded_diagnostics.h"

namespace kavelin::app {
namespace {

// Each row queues one answer on a fresh fake; a user closing the window only hides it, without
// asking, whatever waits or locks.
TEST(ExitSequenceTest, CloseDecisionsByReasonWaitingProgramsAndAnswer) {
  using enum CloseReason;
  // The waiting count is written into the question, so the 3 and 5000 cases each need their own
  // expected text.
  constexpr const char* kWaiting3 = "还有3个程序等待处理, 退出将阻止它们。确认退出Kavelin?";
  constexpr const char* kWaiting5000 = "还有5000个程序等待处理, 退出将阻止它们。确认退出Kavelin?";
  struct Case {
    CloseReason Reason;
    std::int32_t Undecided;
    int Answer;
    CloseDecision Decision;
    const char* Asked;  // nullptr: no message
    std::uint32_t Flags;
    // Defaults to false, so only the locked rows at the end of the table give it.
    bool Locked = false;  // Group Policy keeps protection on
  } cases[] = {
      {UserClosedWindow, 0, platform::kIdYes, CloseDecision::HideWindow, nullptr, 0},
      {UserClosedWindow, 3, platform::kIdYes, CloseDecision::HideWindow, nullptr, 0},
      // Programs waiting never keep Kavelin from exiting: asked once, they are ended.
      {ExitCommand, 3, platform::kIdYes, CloseDecision::ExitEndingWaiting, kWaiting3,
       platform::kMbIconQuestion | platform::kMbYesNo},
      {SessionEnding, 5000, platform::kIdYes, CloseDecision::ExitEndingWaiting, kWaiting5000,
       platform::kMbIconQuestion | platform::kMbYesNo},
      {ExitCommand, 3, platform::kIdNo, CloseDecision::Declined, kWaiting3,
       platform::kMbIconQuestion | platform::kMbYesNo},
      {ExitCommand, 0, platform::kIdNo, CloseDecision::Declined, kConfirmExitText,
       platform::kMbIconQuestion | platform::kMbYesNo},
      {ExitCommand, 0, platform::kIdYes, CloseDecision::Exit, kConfirmExitText,
       platform::kMbIconQuestion | platform::kMbYesNo},
      {OutsideRequest, 0, platform::kIdYes, CloseDecision::Exit, kConfirmExitText,
       platform::kMbIconQuestion | platform::kMbYesNo},
      {SessionEnding, 0, platform::kIdNo, CloseDecision::Declined, kConfirmExitText,
       platform::kMbIconQuestion | platform::kMbYesNo},
      // Locked by policy: the user's exit is refused; Windows and an administrator still end it.
      {ExitCommand, 3, platform::kIdYes, CloseDecision::Refused, kExitLockedText, platform::kMbIconWarning, true},
      {UserClosedWindow, 0, platform::kIdYes, CloseDecision::HideWindow, nullptr, 0, true},
      {OutsideRequest, 0, platform::kIdYes, CloseDecision::Exit, kConfirmExitText,
       platform::kMbIconQuestion | platform::kMbYesNo, true},
      {SessionEnding, 3, platform::kIdYes, CloseDecision::ExitEndingWaiting, kWaiting3,
       platform::kMbIconQuestion | platform::kMbYesNo, true},
  };
  // When no box is expected, the queued answer stays unused and no call may be recorded.
  for (const auto& c : cases) {
    platform::fake::FakeMessageBoxes boxes;
    boxes.Answers.push_back(c.Answer);
    EXPECT_EQ(DecideClose(c.Reason, c.Undecided, boxes, c.Locked), c.Decision) << static_cast<int>(c.Reason);
    if (c.Asked == nullptr) {
      EXPECT_TRUE(boxes.Calls.empty());
      continue;
    }
    // Exactly one box: the answer to that single question decides the close.
    ASSERT_EQ(boxes.Calls.size(), 1u);
    EXPECT_EQ(boxes.Calls[0].Text, c.Asked);
    EXPECT_EQ(boxes.Calls[0].Title, "Kavelin");
    EXPECT_EQ(boxes.Calls[0].Flags, c.Flags);
    EXPECT_EQ(boxes.Calls[0].Owner, nullptr);
  }
}

// Two throwing steps, one throwing a std::runtime_error and one an int, plus a null step, must
// neither stop nor reorder the steps after them.
TEST(ExitSequenceTest, EveryClosingStepRunsInOrderWhateverFailsBeforeIt) {
  std::vector<std::string> ran;
  const std::function<void()> steps[] = {
      [&] { ran.push_back("close windows"); },
      [&] {
        ran.push_back("release mutex");
        throw std::runtime_error("failed");
      },
      nullptr,  // a step the platform does not have
      [&] { ran.push_back("delete tray icon"); },
      [&] {
        ran.push_back("unhook");
        throw 42;
      },
      [&] { ran.push_back("save settings"); },
  };
  // The lines written while this object lives are what the last expectation compares.
  const test::RecordedDiagnostics diagnostics;
  RunClosingSteps(steps);
  // The null step leaves no entry and no diagnostics line; only the two throwing steps are noted.
  EXPECT_EQ(
      ran, (std::vector<std::string>{"close windows", "release mutex", "delete tray icon", "unhook", "save settings"}));
  // What each failing step left undone is written down.
  EXPECT_EQ(diagnostics.Lines(),
            (std::vector<std::string>{"exit: a step of the exit failed", "exit: a step of the exit failed"}));
}

}  // namespace
}  // namespace kavelin::app
