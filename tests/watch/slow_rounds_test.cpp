#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/recorded_diagnostics.h"
#include "watch/slow_rounds.h"

namespace kavelin {
namespace {

TEST(SlowRoundsTest, ASlowRoundIsWrittenAtMostOnceAMinuteAndToldOnce) {
  test::RecordedDiagnostics notes;
  SlowRounds rounds("watch", "a watch round");
  rounds.Took(1000, 1010);
  rounds.Took(2000, 3000);  // a second exactly is not slow yet
  EXPECT_TRUE(notes.Lines().empty());
  EXPECT_EQ(rounds.TakeUntold(), 0u);

  rounds.Took(5000, 6500);
  rounds.Took(7000, 9000);    // within the minute: counted, not written
  rounds.Took(10000, 11200);  // likewise
  rounds.Took(70000, 71100);  // a minute after the first line: written with the count since
  const std::vector<std::string> lines = notes.Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].rfind("watch: a watch round took 1500 ms", 0), 0u) << lines[0];
  EXPECT_EQ(lines[1].rfind("watch: a watch round took 1100 ms (3 slow since the last line)", 0), 0u) << lines[1];

  EXPECT_EQ(rounds.TakeUntold(), 2000u);  // the longest
  rounds.Took(80000, 95000);
  EXPECT_EQ(rounds.TakeUntold(), 0u);  // once per run
}

TEST(SlowRoundsTest, AClockThatWentBackIsNoSlowRound) {
  test::RecordedDiagnostics notes;
  SlowRounds rounds("relief", "a check of the held programs");
  rounds.Took(5000, 10);
  EXPECT_TRUE(notes.Lines().empty());
  EXPECT_EQ(rounds.TakeUntold(), 0u);
}

}  // namespace
}  // namespace kavelin
