#include <gtest/gtest.h>

#include "rules/learned_programs.h"
#include "watch_rig.h"

namespace kavelin::test {
namespace {

// Learning mode: nothing is held for the prompt; what would have been asked
// about runs, is logged as learned and remembered. Bans are ended all the same.
TEST_F(WatchTickTest, LearningModeLetsTheUntrustedRunRemembersThemAndStillEndsTheBanned) {
  LearnedPrograms learned(Files, "C:\\Kavelin\\Learned.dat");
  ASSERT_TRUE(learned.Load());
  Desk.RememberLearnedIn(&learned);
  RuleRecord ban;
  ban.Path.Assign("C:\\Down\\Bad.exe");
  ban.Kind = static_cast<std::int32_t>(RuleKind::BannedProgram);
  ASSERT_TRUE(Rules.AppendRule(ban));
  Watch.SetLearning(true);
  Watch.SwitchOn();
  StartProgram(900, 600, "C:\\Down\\setup.exe");
  StartProgram(901, 600, "C:\\Down\\setup.exe");
  StartProgram(902, 600, "C:\\Down\\bad.exe");
  Ticks(4);
  EXPECT_TRUE(Processes.Find(900)->Running());
  EXPECT_TRUE(Processes.Find(901)->Running());
  EXPECT_EQ(Processes.Find(902), nullptr);
  EXPECT_EQ(Presented(), 0);
  EXPECT_EQ(Desk.Queue().HighestIndex(), -1);
  EXPECT_EQ(Held.Count(), 0u);
  std::vector<LogMode> modes;
  for (const LogRecord& record : Logged()) modes.push_back(record.Mode);
  std::sort(modes.begin(), modes.end());
  EXPECT_EQ(modes, (std::vector<LogMode>{LogMode::AutoBan, LogMode::AutoLearned, LogMode::AutoLearned}));
  ASSERT_EQ(learned.Programs().size(), 1u);
  EXPECT_EQ(learned.Programs()[0].Path, "C:\\Down\\setup.exe");
  EXPECT_EQ(learned.Programs()[0].ParentPath, "C:\\Windows\\explorer.exe");
  EXPECT_EQ(learned.Programs()[0].Count, 2u);
  EXPECT_EQ(learned.Programs()[0].Md5, GetFileHashes(Files, "C:\\Down\\setup.exe").Md5);

  // Off again: the next one is held and asked about.
  Watch.SetLearning(false);
  StartProgram(903, 600, "C:\\Down\\setup.exe");
  Ticks(2);
  EXPECT_TRUE(Processes.Find(903)->Stopped());
  EXPECT_EQ(Presented(), 1);
  EXPECT_EQ(learned.Programs()[0].Count, 2u);
}

}  // namespace
}  // namespace kavelin::test
