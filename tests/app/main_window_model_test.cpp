/*
 * Drives MainWindowModel against a ProtectionWatch that records its calls, and checks everything
 * the window and the tray show: status caption and colour, menu checks, tray picture and tip,
 * timers, the blink and sweep animations, link underlines and notices. Started builds a model on
 * the fixture's Protect flag and calls InitSet before SwitchOnWhenSet, the order a start uses. The
 * model writes each switch back into that same flag, so the tests read Protect after clicks.
 * Timers are checked through their Enabled flag and interval rather than by waiting.
 */
#include <gtest/gtest.h>

#include <vector>

#include "app/main_window_model.h"

namespace kavelin::app {
namespace {

// Records each start and stop, so tests can see that the watch is called only when the state
// really changes.
class RecordingWatch final : public ProtectionWatch {
 public:
  void SwitchOn() noexcept override { Calls.push_back("start"); }
  void SwitchOff() noexcept override { Calls.push_back("stop"); }
  std::vector<std::string> Calls;
};

struct MainWindowFixture : ::testing::Test {
  MainWindowModel Started(bool protectSetting) {
    Protect = protectSetting;
    MainWindowModel model(Protect, Watch);
    model.InitSet();
    model.SwitchOnWhenSet();
    return model;
  }
  bool Protect = false;
  RecordingWatch Watch;
};

TEST_F(MainWindowFixture, StartWithProtectOnShowsTheOnStateEverywhere) {
  auto model = Started(true);
  EXPECT_STREQ(model.StatusCaption(), "开启");
  EXPECT_EQ(model.StatusColour(), 0xCC6600u);
  EXPECT_TRUE(model.StartPictureInFront());
  EXPECT_TRUE(model.ProtectOnItemChecked());
  EXPECT_FALSE(model.ProtectOffItemChecked());
  EXPECT_EQ(model.Tray(), (TrayLook{TrayPicture::On, "Kavelin  状态: 正在保护"}));
  // 20000 ms is the twenty-second round that drives both the blink and the sweep.
  EXPECT_EQ(model.Timer(MainTimer::Animations), (TimerState{true, 20000}));
  EXPECT_EQ(Watch.Calls, std::vector<std::string>{"start"});
  EXPECT_TRUE(Protect);
}

TEST_F(MainWindowFixture, StartWithProtectOffWatchesNothing) {
  auto model = Started(false);
  EXPECT_STREQ(model.StatusCaption(), "关闭");
  EXPECT_EQ(model.StatusColour(), 0x0000C0u);
  EXPECT_FALSE(model.ProtectOnItemChecked());
  EXPECT_TRUE(model.ProtectOffItemChecked());
  EXPECT_EQ(model.Tray(), (TrayLook{TrayPicture::Off, "Kavelin  状态: 暂停保护"}));
  EXPECT_TRUE(Watch.Calls.empty());
  EXPECT_FALSE(Protect);
}

TEST_F(MainWindowFixture, EveryTipAndTheWindowSayWhenNotElevatedOrElevatedFromAFolderOthersCanChange) {
  struct Case {
    const char* What;
    bool Elevated;
    bool AdminOnlyFolder;
    const char* Notice;  // also the tip's second line
    const char* TipLine;
  };
  const Case cases[] = {
      {"not elevated", false, true, kNotElevatedNotice, kTipNotElevated},
      {"not elevated, folder aside", false, false, kNotElevatedNotice, kTipNotElevated},
      {"elevated from a folder others can change", true, false, kFolderNotAdminOnlyNotice, kTipFolderNotAdminOnly},
  };
  for (const auto& c : cases) {
    Protect = true;
    MainWindowModel model(Protect, Watch, c.Elevated, c.AdminOnlyFolder);
    model.InitSet();
    EXPECT_STREQ(model.Notice(), c.Notice) << c.What;
    const std::string tail = std::string("\n") + c.TipLine;
    // The tip given for the setting, before any switch on, already matches the one shown after it.
    EXPECT_EQ(model.TrayLookOfSetting().Tip, kTipProtecting + tail) << c.What;
    model.SwitchOnWhenSet();
    EXPECT_EQ(model.Tray().Tip, kTipProtecting + tail) << c.What;
    model.TickAnimations(true);
    model.TickBlink();  // the blink keeps the tip
    EXPECT_EQ(model.Tray().Tip, kTipProtecting + tail) << c.What;
    model.ClickStatusLink();
    // Pausing changes only the first line of the tip; the elevation line stays.
    EXPECT_EQ(model.Tray().Tip, kTipPaused + tail) << c.What;
  }
  // With the constructor's defaults for elevation and folder, no notice is shown at all.
  EXPECT_EQ(Started(true).Notice(), nullptr);
}

TEST_F(MainWindowFixture, StatusLinkTogglesAndEachSwitchOnResetsTheSeenList) {
  auto model = Started(true);
  const auto changes = model.TrayChanges();
  model.ClickStatusLink();
  EXPECT_STREQ(model.StatusCaption(), "关闭");
  EXPECT_FALSE(Protect);
  EXPECT_EQ(Watch.Calls, (std::vector<std::string>{"start", "stop"}));  // stopped at once
  EXPECT_EQ(model.Tray().Tip, kTipPaused);
  model.ClickStatusLink();
  EXPECT_STREQ(model.StatusCaption(), "开启");
  EXPECT_TRUE(Protect);
  EXPECT_EQ(Watch.Calls, (std::vector<std::string>{"start", "stop", "start"}));
  // Each click counts as exactly one tray change.
  EXPECT_EQ(model.TrayChanges(), changes + 2);  // the view passes each change on
}

TEST_F(MainWindowFixture, TrayProtectionItemsSwitchOnlyToTheOtherState) {
  auto model = Started(true);
  // Choosing the item that is already checked neither calls the watch nor changes any state.
  model.ChooseProtectionItem(true);  // already checked: nothing happens
  EXPECT_TRUE(model.StatusOn());
  EXPECT_EQ(Watch.Calls.size(), 1u);

  model.ChooseProtectionItem(false);
  EXPECT_FALSE(model.StatusOn());
  EXPECT_TRUE(model.ProtectOffItemChecked());
  model.ChooseProtectionItem(false);
  EXPECT_FALSE(model.StatusOn());
  model.ChooseProtectionItem(true);
  EXPECT_TRUE(model.StatusOn());
  EXPECT_EQ(Watch.Calls, (std::vector<std::string>{"start", "stop", "start"}));
}

TEST_F(MainWindowFixture, TwentySecondTimerBlinksOnlyWhileProtectingAndSweepsOnlyWhileVisible) {
  struct Case {
    bool ProtectOn, Visible, Blink, Sweep;
  } cases[] = {
      {true, true, true, true},
      {true, false, true, false},
      {false, true, false, true},
      {false, false, false, false},
  };
  for (const auto& c : cases) {
    auto model = Started(c.ProtectOn);
    model.TickAnimations(c.Visible);
    // The blink runs only while protecting, at 200 ms, and reads an interval of 0 otherwise.
    EXPECT_EQ(model.Timer(MainTimer::Blink), (TimerState{c.Blink, c.Blink ? 200u : 0u})) << c.ProtectOn;
    // The sweep runs only while the window is visible, at 10 ms; when disabled its interval reads
    // 50.
    EXPECT_EQ(model.Timer(MainTimer::Sweep), (TimerState{c.Sweep, c.Sweep ? 10u : 50u})) << c.Visible;
  }
}

TEST_F(MainWindowFixture, BlinkShowsTheBlinkIconForOneStep) {
  auto model = Started(true);
  model.TickAnimations(false);
  model.TickBlink();
  EXPECT_EQ(model.Tray(), (TrayLook{TrayPicture::Blink, kTipProtecting}));
  EXPECT_TRUE(model.Timer(MainTimer::Blink).Enabled);
  // The second tick brings back the On picture and stops the blink timer, so one blink lasts a
  // single 200 ms step.
  model.TickBlink();
  EXPECT_EQ(model.Tray(), (TrayLook{TrayPicture::On, kTipProtecting}));
  EXPECT_FALSE(model.Timer(MainTimer::Blink).Enabled);

  // The next round blinks again the same way.
  model.TickAnimations(false);
  model.TickBlink();
  EXPECT_EQ(model.Tray().Picture, TrayPicture::Blink);
}

TEST_F(MainWindowFixture, SwitchingOffDuringABlinkKeepsThePausedIcon) {
  auto model = Started(true);
  model.TickAnimations(false);
  model.TickBlink();
  // Switching off stops the blink timer, so no later blink tick can put the On picture back over
  // the paused one.
  model.ClickStatusLink();
  EXPECT_FALSE(model.Timer(MainTimer::Blink).Enabled);
  EXPECT_EQ(model.Tray(), (TrayLook{TrayPicture::Off, kTipPaused}));
  // Switched on again, the next blink starts from the beginning.
  model.ClickStatusLink();
  model.TickAnimations(false);
  model.TickBlink();
  EXPECT_EQ(model.Tray().Picture, TrayPicture::Blink);
}

TEST_F(MainWindowFixture, SweepDrawsSeventeenLinesBottomToTopThenClears) {
  auto model = Started(true);
  model.TickAnimations(true);
  std::vector<int> lines;
  // The cap of 100 ticks ends the loop even if the sweep timer never stops.
  while (model.Timer(MainTimer::Sweep).Enabled && lines.size() < 100) {
    model.TickSweep();
    if (auto y = model.SweepLine()) lines.push_back(*y);
  }
  std::vector<int> expected;
  // From 481 down to 1 in steps of 30: 481, 451, ... 1, which is (481 - 1) / 30 + 1 = 17 lines.
  for (int y = 481; y >= 1; y -= 30) expected.push_back(y);
  EXPECT_EQ(lines, expected);
  EXPECT_EQ(lines.size(), 17u);
  EXPECT_FALSE(model.SweepLine().has_value());
}

TEST_F(MainWindowFixture, LinksUnderlineOnHoverAndClearAfterAClick) {
  auto model = Started(true);
  // Hovering over several links underlines each of them until ClearUnderline clears them all.
  model.HoverLink(0);
  model.HoverLink(3);
  EXPECT_TRUE(model.LinkUnderlined(0));
  EXPECT_FALSE(model.LinkUnderlined(1));
  EXPECT_TRUE(model.LinkUnderlined(3));
  model.ClearUnderline();
  EXPECT_FALSE(model.LinkUnderlined(0));

  model.HoverLink(2);
  // A click clears every underline; indices 0 to 3 open the rule manager, the log viewer, the
  // settings and About.
  EXPECT_EQ(model.ClickLink(2), LinkTarget::Settings);
  for (int i = 0; i < kLinkCount; ++i) EXPECT_FALSE(model.LinkUnderlined(i)) << i;
  EXPECT_EQ(model.ClickLink(0), LinkTarget::RuleManager);
  EXPECT_EQ(model.ClickLink(1), LinkTarget::LogViewer);
  EXPECT_EQ(model.ClickLink(3), LinkTarget::About);
  // An index outside the links is ignored and reads as not underlined.
  model.HoverLink(7);  // not a link of the array
  EXPECT_FALSE(model.LinkUnderlined(7));
}

}  // namespace
}  // namespace kavelin::app

namespace kavelin::app {
namespace {

// Group Policy's ProtectionLocked: protection goes on and stays on, by the
// link and by the tray's items, until the policy lets go.
TEST_F(MainWindowFixture, ALockByPolicyKeepsProtectionOn) {
  auto model = Started(false);
  // The lock switches protection on even though it was set off; while the lock holds, neither the
  // link nor the tray item can switch it off.
  model.SetProtectionLocked(true);
  EXPECT_TRUE(model.StatusOn());
  EXPECT_TRUE(Protect);
  EXPECT_STREQ(model.Notice(), kProtectionLockedNotice);
  model.ClickStatusLink();
  model.ChooseProtectionItem(false);
  EXPECT_TRUE(model.StatusOn());
  // The one start comes from the lock, since Started(false) started nothing.
  EXPECT_EQ(Watch.Calls, std::vector<std::string>{"start"});

  // Unlocking removes the notice and lets the link switch protection off again.
  model.SetProtectionLocked(false);
  EXPECT_EQ(model.Notice(), nullptr);
  model.ClickStatusLink();
  EXPECT_FALSE(model.StatusOn());
  EXPECT_EQ(Watch.Calls, (std::vector<std::string>{"start", "stop"}));
}

}  // namespace
}  // namespace kavelin::app
