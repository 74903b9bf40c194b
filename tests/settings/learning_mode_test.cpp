/*
 * Tests learning mode's end time. LearningUntil turns the kept LearnUntil text into an end time
 * only when the text is strictly later than now and in exactly the form FormatLocalTime writes.
 * LearnUntilFor adds a span of seconds to a time along the calendar. WriteLearnUntil, LoadSettings
 * and SaveSettings carry the text through Set.ini across a restart, and an empty text means off.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "common/local_time_text.h"
#include "settings/learning_mode.h"
#include "settings/profile_under_test.h"
#include "settings/settings.h"

namespace kavelin {
namespace {

// Dereferences the parse result without a check, so every text given here must be a well-formed
// local time.
platform::SystemTime At(const char* text) { return *ParseLocalTime(text); }

TEST(LearningModeTest, OnOnlyWhileTheKeptTimeIsAhead) {
  const platform::SystemTime now = At("2026-12-14 18:30:00");
  struct Case {
    const char* LearnUntil;
    bool On;
  } cases[] = {
      {"2026-12-21 18:30:00", true},   {"2027-01-01 00:00:00", true},
      {"2026-12-14 18:30:01", true},   {"2026-12-14 18:30:00", false},  // its time has come
      {"2026-12-14 18:29:59", false},  {"", false},
      {"2026-13-01 00:00:00", false},  // no such month
      {"2027-02-29 00:00:00", false},  // no such day
      {"2026-12-21 24:00:00", false},  {"2026-12-21 18:30", false},
      {"2026-12-21T18:30:00", false},  {" 2026-12-21 18:30:00", false},
      {"2026-12-21 18:30:00 ", false},
  };
  for (const auto& c : cases) {
    // A value must exist only for the true cases. One second ahead is on, but exactly now is off,
    // so the comparison is strict.
    const auto until = LearningUntil(c.LearnUntil, now);
    EXPECT_EQ(until.has_value(), c.On) << c.LearnUntil;
    if (until) {
      // Formatting the returned time must give back the same text. A parser that accepted a looser
      // form and normalised it would fail here.
      EXPECT_EQ(FormatLocalTime(*until), c.LearnUntil);
    }
  }
}

TEST(LearningModeTest, SpansRunAlongTheCalendar) {
  struct Case {
    const char* Now;
    std::int64_t Seconds;
    const char* Until;
  } cases[] = {
      {"2026-12-14 18:30:00", 3600, "2026-12-14 19:30:00"},
      {"2026-12-31 23:30:00", 3600, "2027-01-01 00:30:00"},
      {"2028-02-28 12:00:00", 86400, "2028-02-29 12:00:00"},
      {"2027-02-28 12:00:00", 86400, "2027-03-01 12:00:00"},
      {"2026-12-28 08:00:00", std::int64_t{7} * 86400, "2027-01-04 08:00:00"},
  };
  // Example: 2026-12-28 08:00:00 plus 7 × 86400 seconds crosses both a month and a year to
  // 2027-01-04 08:00:00. A day after Feb 28 is Feb 29 in leap 2028 but Mar 1 in 2027.
  for (const auto& c : cases) EXPECT_EQ(LearnUntilFor(At(c.Now), c.Seconds), c.Until) << c.Now;
}

TEST(LearningModeTest, LearnUntilSurvivesARestartAndGoesWhenEnded) {
  test::ScratchFiles scratch;
  const auto profile = test::ProfileUnderTest(scratch);
  const std::string dir = test::ScratchFolder(scratch);
  (void)LoadSettings(*profile, dir);
  ASSERT_TRUE(WriteLearnUntil(*profile, dir, "2026-12-21 18:30:00"));
  Settings loaded = LoadSettings(*profile, dir);
  EXPECT_EQ(loaded.LearnUntil, "2026-12-21 18:30:00");
  // The exit writes it back as it stands.
  ASSERT_TRUE(SaveSettings(*profile, dir, loaded));
  // Reads the raw file, including the CRLF line end, so the key is checked on disk and not only in
  // memory.
  EXPECT_NE(scratch.Read("Set.ini").find("LearnUntil=2026-12-21 18:30:00\r\n"), std::string::npos);
  EXPECT_EQ(LoadSettings(*profile, dir).LearnUntil, "2026-12-21 18:30:00");
  // Ended: written empty, and off at the next start.
  ASSERT_TRUE(WriteLearnUntil(*profile, dir, ""));
  loaded = LoadSettings(*profile, dir);
  EXPECT_EQ(loaded.LearnUntil, "");
  // The empty text gives no time, so learning mode is off at the next start.
  EXPECT_FALSE(LearningUntil(loaded.LearnUntil, At("2026-12-14 18:30:00")));
}

TEST(LearningModeTest, ASetIniNeverInLearningModeKeepsItsLines) {
  test::ScratchFiles scratch;
  const auto profile = test::ProfileUnderTest(scratch);
  const std::string dir = test::ScratchFolder(scratch);
  const Settings loaded = LoadSettings(*profile, dir);
  EXPECT_EQ(loaded.LearnUntil, "");
  // Loading a folder with no LearnUntil gives the empty text. Saving it back must not add a
  // LearnUntil line.
  ASSERT_TRUE(SaveSettings(*profile, dir, loaded));
  EXPECT_EQ(scratch.Read("Set.ini").find("LearnUntil"), std::string::npos);
}

}  // namespace
}  // namespace kavelin
