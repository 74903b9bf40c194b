#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "prompt/waiting_texts.h"
#include "prompt_fixture.h"

namespace kavelin::test {
namespace {

constexpr const char* kFlood = "C:\\Downloads\\Flood.exe";
constexpr const char* kOther = "C:\\Tools\\Editor.exe";
constexpr const char* kShell = "C:\\Windows\\explorer.exe";

// A queue the way a flood leaves it: the programs of paths, in order, PIDs from 700.
void Flood(PromptRig& rig, const std::vector<const char*>& paths) {
  std::uint32_t pid = 700;
  for (const char* path : paths) rig.Intercept(pid++, 600, path, kShell);
}

// An ended process leaves the process table.
bool Runs(PromptRig& rig, std::uint32_t pid) {
  return rig.Processes.Find(pid) != nullptr && rig.Processes.Find(pid)->Running();
}

std::vector<std::uint32_t> RunningOf(PromptRig& rig, std::uint32_t first, std::uint32_t count) {
  std::vector<std::uint32_t> running;
  for (std::uint32_t pid = first; pid < first + count; ++pid) {
    if (Runs(rig, pid)) running.push_back(pid);
  }
  return running;
}

std::vector<LogMode> ModesOf(const std::vector<LogRecord>& records) {
  std::vector<LogMode> modes;
  modes.reserve(records.size());
  for (const LogRecord& record : records) modes.push_back(record.Mode);
  return modes;
}

TEST_F(PromptTest, ThePromptCountsWhatWaitsAndWhatRunsTheSameFile) {
  Flood(*this, {kFlood});
  EXPECT_EQ(View.Choices.Waiting, 0);
  EXPECT_EQ(View.Choices.SameFileWaiting, 0);
  Intercept(701, 600, kOther, kShell);
  Intercept(702, 600, kFlood, kShell);
  Intercept(703, 600, kFlood, kShell);
  // Counted as they join, while the first is on screen.
  EXPECT_EQ(View.Choices.Waiting, 3);
  EXPECT_EQ(View.Choices.SameFileWaiting, 2);
  EXPECT_EQ(Prompt.Undecided(), 4);
  EXPECT_EQ(WaitingText(3), "还有3个程序等待处理");
  EXPECT_EQ(WaitingText(0), "");

  Decide(PromptOption::Allow);  // 701 (the editor) is shown next: no other runs its file
  EXPECT_EQ(Prompt.Shown().Pid, 701u);
  EXPECT_EQ(View.Choices.Waiting, 2);
  EXPECT_EQ(View.Choices.SameFileWaiting, 0);
  Prompt.SetApplyToSameFile(true);  // not offered: stays clear
  EXPECT_FALSE(View.Choices.ApplyToSameFile);
}

// N waiting × the decision and the box → what is ended, logged and kept waiting.
TEST(BulkDecisionTest, SameFileBoxAppliesTheDecisionToTheWaitingCopiesOnly) {
  struct Case {
    PromptOption Option;
    bool SameFile;
    std::vector<std::uint32_t> Running;  // of 700..704 afterwards
    std::vector<LogMode> Logged;
    std::uint32_t ShownNext;  // 0: the prompt closed
  } cases[] = {
      // 700, 702, 704 run Flood.exe; 701, 703 the editor.
      {PromptOption::Block, true, {}, {LogMode::UserBlock, LogMode::UserBlock, LogMode::UserBlock}, 701},
      {PromptOption::Block, false, {}, {LogMode::UserBlock}, 701},
      {PromptOption::Allow, true, {700, 702, 704}, {LogMode::UserAllow, LogMode::UserAllow, LogMode::UserAllow}, 701},
      {PromptOption::Ban, true, {}, {LogMode::UserBan, LogMode::UserBan, LogMode::UserBan}, 701},
      {PromptOption::Trust, true, {700, 702, 704}, {LogMode::UserTrust, LogMode::UserTrust, LogMode::UserTrust}, 701},
  };
  for (const auto& c : cases) {
    PromptRig t;
    Flood(t, {kFlood, kOther, kFlood, kOther, kFlood});
    ASSERT_EQ(t.View.Choices.SameFileWaiting, 2);
    t.Prompt.SelectOption(c.Option);
    t.Prompt.SetApplyToSameFile(c.SameFile);
    t.Prompt.Commit();
    const std::string name = std::to_string(static_cast<int>(c.Option)) + (c.SameFile ? " same" : "");
    std::vector<std::uint32_t> running;
    for (std::uint32_t pid : {700u, 702u, 704u}) {
      if (Runs(t, pid)) running.push_back(pid);
    }
    EXPECT_EQ(running, c.Running) << name;
    EXPECT_EQ(ModesOf(t.Logged()), c.Logged) << name;
    // Only the last of those decided together is announced.
    EXPECT_EQ(t.Info.Shown.size(), c.SameFile ? 2u : 1u) << name;
    EXPECT_EQ(t.Prompt.Shown().Pid, c.ShownNext) << name;
    // With the box the copies decided are never presented: the editor's two are all that is left.
    EXPECT_EQ(t.View.Choices.Waiting, c.SameFile ? 1 : 3) << name;
    t.Prompt.SelectOption(PromptOption::Allow);
    t.Prompt.Commit();
    EXPECT_EQ(t.Prompt.Shown().Pid, c.SameFile ? 703u : 702u) << name;
  }
}

TEST_F(PromptTest, BlockAllAsksOnceThenEndsAndLogsEveryWaitingProgram) {
  Flood(*this, {kFlood, kFlood, kOther, kFlood});
  Boxes.Answers.push_back(platform::kIdNo);
  Prompt.BlockAll();
  ASSERT_EQ(Boxes.Calls.size(), 1u);
  EXPECT_EQ(Boxes.Calls[0].Text, "阻止全部4个等待中的程序?");
  EXPECT_EQ(Boxes.Calls[0].Flags, platform::kMbIconQuestion | platform::kMbYesNo);
  EXPECT_EQ(RunningOf(*this, 700, 4).size(), 0u);  // all still held: none runs
  EXPECT_TRUE(Prompt.PromptOpen());
  EXPECT_TRUE(Logged().empty());

  // One the system will not end runs, and the log says blocking it failed.
  Processes.Find(701)->CanTerminate = false;
  Boxes.Answers.push_back(platform::kIdYes);
  Prompt.BlockAll();
  EXPECT_EQ(Boxes.Calls.size(), 2u);
  EXPECT_EQ(RunningOf(*this, 700, 4), std::vector<std::uint32_t>{701});
  EXPECT_EQ(Held.Count(), 0u);
  const auto logged = Logged();
  ASSERT_EQ(logged.size(), 4u);
  EXPECT_EQ(ModesOf(logged), (std::vector<LogMode>{LogMode::UserBlock, LogMode::UserBlockFailed, LogMode::UserBlock,
                                                   LogMode::UserBlock}));
  EXPECT_EQ(logged[2].ImagePath.Read(), kOther);
  EXPECT_EQ(Info.Shown.size(), 1u);
  EXPECT_FALSE(Prompt.PromptOpen());
  EXPECT_EQ(Queue.HighestIndex(), -1);  // worked off: erased
  EXPECT_EQ(Prompt.Undecided(), 0);

  // The next program opens the prompt afresh.
  Intercept(800, 600, kOther, kShell);
  EXPECT_TRUE(Prompt.PromptOpen());
  EXPECT_EQ(Prompt.Shown().Pid, 800u);
}

TEST_F(PromptTest, EndingAllDuringACommitsPauseLeavesTheDecidedOneAndClosesAfterThePause) {
  Flood(*this, {kFlood, kOther, kOther});
  // The exit comes while the prompt pauses between two programs.
  Pump.DuringWait = [this](std::uint32_t) { EXPECT_EQ(Prompt.EndAllUndecided(), 2); };
  Decide(PromptOption::Allow);
  EXPECT_TRUE(Runs(*this, 700));  // allowed before the exit came
  EXPECT_FALSE(Runs(*this, 701));
  EXPECT_FALSE(Runs(*this, 702));
  EXPECT_EQ(ModesOf(Logged()), (std::vector<LogMode>{LogMode::UserAllow, LogMode::UserBlock, LogMode::UserBlock}));
  EXPECT_FALSE(Prompt.PromptOpen());
  EXPECT_FALSE(View.Loaded);
  EXPECT_EQ(Queue.HighestIndex(), -1);  // worked off: erased
}

TEST_F(PromptTest, AWithdrawnProgramIsNeitherCountedNorEndedAgain) {
  Flood(*this, {kFlood, kFlood, kFlood});
  const std::uint64_t hold = Queue.Entry(2).Hold;
  ASSERT_TRUE(Held.EndWithoutWaiting(hold, 1));
  Prompt.Withdraw(hold);
  EXPECT_EQ(View.Choices.Waiting, 1);
  EXPECT_EQ(View.Choices.SameFileWaiting, 1);
  EXPECT_EQ(Prompt.EndAllUndecided(), 2);
  EXPECT_EQ(Logged().size(), 2u);
}

}  // namespace
}  // namespace kavelin::test
