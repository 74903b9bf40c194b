/*
 * Tests LearningSwitch, which keeps the end of learning mode as a time under LearnUntil in the
 * profile, reports each switch on or off through a callback, and says once when that time has
 * passed. MapProfile keeps the profile in memory. Each AppRun is one run of the program with its
 * own clock and settings, and runs share one profile, so a later AppRun acts as a restart. The
 * last test checks that the main window model puts the learning text into the tray tip and the
 * notice.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/learning_switch.h"
#include "app/main_window_model.h"
#include "common/local_time_text.h"
#include "platform/fake/fake_clock.h"

namespace kavelin::app {
namespace {

// Set.ini as keys and values.
class MapProfile final : public platform::ProfileFile {
 public:
  // Every integer setting therefore loads as its default; only string keys such as LearnUntil
  // carry state from one run to the next.
  std::int32_t ReadInt(const std::string&, const std::string&, std::int32_t defaultValue,
                       const std::string&) noexcept override {
    return defaultValue;
  }
  // The section and the file name are ignored; keys alone tell values apart.
  bool ReadString(const std::string&, const std::string& key, std::string& value,
                  const std::string&) noexcept override {
    const auto found = Values.find(key);
    if (found == Values.end()) return false;
    value = found->second;
    return true;
  }
  bool WriteString(const std::string&, const std::string& key, const std::string& value,
                   const std::string&) noexcept override {
    Values[key] = value;
    return true;
  }
  std::map<std::string, std::string> Values;
};

struct AppRun {
  explicit AppRun(MapProfile& profile, const char* now) {
    // The parse result is dereferenced without a check, so each time text given here must parse.
    Clock.Now = *ParseLocalTime(now);
    // Settings are read when the run is built, so a second AppRun on the same profile sees
    // whatever the first one wrote.
    UserSettings = LoadSettings(profile, "C:\\Kavelin");
  }
  platform::fake::FakeClock Clock;
  Settings UserSettings;
  std::vector<bool> Told;
};

LearningSwitch SwitchOf(AppRun& run, MapProfile& profile) {
  // The callback records each on or off report in order, which the tests compare as a whole.
  return LearningSwitch(run.UserSettings, profile, "C:\\Kavelin", run.Clock,
                        [&run](bool on) { run.Told.push_back(on); });
}

TEST(LearningSwitchTest, OnFromTheMenuOnAgainAfterARestartOffWhenItsTimeIsUp) {
  MapProfile profile;
  {
    AppRun first(profile, "2026-12-14 18:30:00");
    LearningSwitch learning = SwitchOf(first, profile);
    EXPECT_FALSE(learning.Check());
    EXPECT_TRUE(first.Told.empty());  // off, as the watch starts
    // 86400 seconds is one day: 2026-12-14 18:30:00 plus 86400 gives the stored 2026-12-15
    // 18:30:00.
    learning.Start(86400);
    EXPECT_EQ(profile.Values["LearnUntil"], "2026-12-15 18:30:00");  // at once, not at the exit
    EXPECT_EQ(first.Told, std::vector<bool>{true});
    EXPECT_EQ(learning.StateText(), "学习模式: 至 2026-12-15 18:30:00");
  }
  // Kavelin ended without its exit; it starts again in learning mode.
  AppRun second(profile, "2026-12-15 09:00:00");
  LearningSwitch learning = SwitchOf(second, profile);
  // At 09:00 the stored time is still ahead, so Check returns false, yet the switch is already on
  // and has reported true once.
  EXPECT_FALSE(learning.Check());
  EXPECT_TRUE(learning.On());
  EXPECT_EQ(second.Told, std::vector<bool>{true});
  second.Clock.Now = *ParseLocalTime("2026-12-15 18:30:00");
  // Reaching the stored time exactly counts as the end.
  EXPECT_TRUE(learning.Check());   // just ended: the review is due
  EXPECT_FALSE(learning.Check());  // once
  EXPECT_EQ(second.Told, (std::vector<bool>{true, false}));
  EXPECT_EQ(learning.StateText(), "");
}

TEST(LearningSwitchTest, EndedFromTheMenuStaysOffAfterARestart) {
  MapProfile profile;
  profile.Values["LearnUntil"] = "2027-12-14 18:30:00";  // a year ahead
  AppRun first(profile, "2026-12-14 18:30:00");
  LearningSwitch learning = SwitchOf(first, profile);
  (void)learning.Check();
  // End returns true only when learning was on, and it empties LearnUntil so the next run starts
  // off.
  EXPECT_TRUE(learning.End());
  EXPECT_FALSE(learning.End());  // it was off: no review due
  EXPECT_EQ(first.Told, (std::vector<bool>{true, false}));
  EXPECT_EQ(profile.Values["LearnUntil"], "");
  AppRun second(profile, "2026-12-14 18:31:00");
  LearningSwitch again = SwitchOf(second, profile);
  EXPECT_FALSE(again.Check());
  EXPECT_FALSE(again.On());
  EXPECT_TRUE(second.Told.empty());
}

class NullWatch final : public ProtectionWatch {
 public:
  void SwitchOn() noexcept override {}
  void SwitchOff() noexcept override {}
};

TEST(LearningSwitchTest, TheMainWindowAndTheTipSayUntilWhen) {
  bool protect = true;
  NullWatch watch;
  MainWindowModel model(protect, watch, false);
  model.InitSet();
  model.SwitchOnWhenSet();
  const auto changes = model.TrayChanges();
  // The text becomes the tip's middle line and takes the place of the not-elevated notice;
  // clearing it brings both back.
  model.SetLearningText("学习模式: 至 2026-12-15 18:30:00");
  EXPECT_GT(model.TrayChanges(), changes);
  EXPECT_EQ(model.Tray().Tip, std::string(kTipProtecting) + "\n学习模式: 至 2026-12-15 18:30:00\n" + kTipNotElevated);
  EXPECT_STREQ(model.Notice(), "学习模式: 至 2026-12-15 18:30:00");
  model.SetLearningText("");
  EXPECT_EQ(model.Tray().Tip, std::string(kTipProtecting) + "\n" + kTipNotElevated);
  EXPECT_STREQ(model.Notice(), kNotElevatedNotice);
}

}  // namespace
}  // namespace kavelin::app
