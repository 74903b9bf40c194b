/*
 * Checks the popup's model parts: the message text, outcome text and icon chosen by a record's
 * mode, the place the popup opens at, and InfoPopupFade, which runs the fade-in, hold and
 * fade-out. The fade object owns the alpha and the timer flags. Callers feed it FadeTick,
 * HoldTick, MouseActivity and Reannounce, then read back what to show.
 */
#include <gtest/gtest.h>

#include <vector>

#include "notify/info_popup_model.h"

namespace kavelin {
namespace {

LogRecord Record(std::int32_t mode) {
  LogRecord r;
  r.ImagePath.Assign("C:\\Tools\\App.exe");
  r.CommandLine.Assign("\"C:\\Tools\\App.exe\" /x");
  r.ParentPath.Assign("(n/a)");
  r.Time = {2013, 1, 6, 5, 9, 3, 7, 0};
  r.Mode = static_cast<LogMode>(mode);
  return r;
}

// The message is the same four CR LF-joined lines for every mode, and only the outcome line and
// the icon differ. The failed blocks, modes 7 and 8, take the Allow icon.
TEST(InfoMessageTest, FourLinesOfMessageAndTheActionByModeOnItsOwn) {
  struct Case {
    std::int32_t Mode;
    const char* Action;
    InfoIcon Icon;
  } cases[] = {
      {0, "操作-> 允许", InfoIcon::Allow},
      {1, "操作-> 阻止", InfoIcon::Block},
      {2, "操作-> 允许", InfoIcon::Allow},
      {3, "操作-> 阻止", InfoIcon::Block},
      {4, "操作-> 允许 (自动)", InfoIcon::Allow},
      {5, "操作-> 允许 (自动)", InfoIcon::Allow},
      {6, "操作-> 未能拦截 (自动)", InfoIcon::Allow},
      {7, "操作-> 阻止失败", InfoIcon::Allow},
      {8, "操作-> 阻止失败", InfoIcon::Allow},
      {9, "操作-> 阻止 (自动)", InfoIcon::Block},
      {10, "操作-> 被其它程序放行, 已重新拦截", InfoIcon::Block},
      {11, "操作-> 被其它程序反复放行, 已结束", InfoIcon::Block},
      {12, "操作-> 未经检查已运行 (自动)", InfoIcon::Allow},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(InfoMessageText(Record(c.Mode)),
              "2013-01-05 09:03:07\r\n程序: C:\\Tools\\App.exe\r\n参数: \"C:\\Tools\\App.exe\" /x\r\n"
              "父程序: (n/a)")
        << c.Mode;
    EXPECT_EQ(InfoOutcomeText(Record(c.Mode)), c.Action) << c.Mode;
    EXPECT_EQ(InfoIconFor(static_cast<LogMode>(c.Mode)), c.Icon) << c.Mode;
  }
}

TEST(InfoPlacementTest, LastPlaceUnlessLeftAtTheOrigin) {
  // At the origin {} the popup goes to the screen's lower right: 15360 - 4935 - 600 = 9825 across
  // and 11520 - 1635 - 550 = 9335 down. Any other saved place is used as it stands.
  EXPECT_EQ(InfoPlacement({}, 15360, 11520, 4935, 1635), (TwipPoint{15360 - 4935 - 600, 11520 - 1635 - 550}));
  EXPECT_EQ(InfoPlacement({300, 450}, 15360, 11520, 4935, 1635), (TwipPoint{300, 450}));
}

// Runs fade ticks until the fade timer stops, collecting the alphas shown.
std::vector<std::int32_t> RunFade(InfoPopupFade& fade) {
  // The tick that turns the timer off adds no alpha, so each list is one shorter than the ticks
  // run.
  std::vector<std::int32_t> alphas;
  while (fade.FadeTimerOn()) {
    fade.FadeTick();
    if (fade.FadeTimerOn()) alphas.push_back(fade.Alpha());
  }
  return alphas;
}

TEST(InfoPopupFadeTest, FadesInHoldsAndFadesOutAsCounted) {
  InfoPopupFade fade;
  EXPECT_EQ(fade.Alpha(), 55);
  const auto fadeIn = RunFade(fade);
  ASSERT_EQ(fadeIn.size(), 50u);  // the 51st tick ends the fade-in
  // The fade-in climbs in steps of 4 from 55: 59 + 4 × 49 = 255 over 50 ticks.
  EXPECT_EQ(fadeIn.front(), 59);
  EXPECT_EQ(fadeIn.back(), 255);
  EXPECT_TRUE(fade.FadeInDone());
  EXPECT_TRUE(fade.HoldTimerOn());

  // The end of the hold starts the fade-out.
  fade.HoldTick();
  EXPECT_FALSE(fade.HoldTimerOn());
  const auto fadeOut = RunFade(fade);
  ASSERT_EQ(fadeOut.size(), 62u);  // the 63rd tick closes the window
  EXPECT_EQ(fadeOut.front(), 249);
  // The fade-out falls in 62 steps of 4: 249 - 4 × 61 = 5.
  EXPECT_EQ(fadeOut.back(), 5);
  EXPECT_TRUE(fade.Closed());
}

TEST(InfoPopupFadeTest, MouseReArmsOnlyAfterTheFadeIn) {
  InfoPopupFade fade;
  fade.FadeTick();
  fade.MouseActivity();  // during the fade-in: nothing
  EXPECT_TRUE(fade.FadeTimerOn());
  EXPECT_EQ(fade.Alpha(), 59);

  RunFade(fade);
  fade.HoldTick();
  for (int i = 0; i < 10; ++i) fade.FadeTick();  // fading out
  const auto armings = fade.HoldArmings();
  fade.MouseActivity();
  // Mouse activity during the fade-out restores full opacity, stops the fade timer and starts the
  // hold again.
  EXPECT_EQ(fade.Alpha(), 255);
  EXPECT_FALSE(fade.FadeTimerOn());
  EXPECT_TRUE(fade.HoldTimerOn());
  EXPECT_EQ(fade.HoldArmings(), armings + 1);  // a fresh five seconds
}

TEST(InfoPopupFadeTest, AnnouncementDuringTheFadeInHoldsButTheMouseNoLongerReArms) {
  InfoPopupFade fade;
  for (int i = 0; i < 5; ++i) fade.FadeTick();
  // An announcement mid fade-in jumps to full opacity and holds, but FadeInDone stays false.
  fade.Reannounce();
  EXPECT_EQ(fade.Alpha(), 255);
  EXPECT_TRUE(fade.HoldTimerOn());
  EXPECT_FALSE(fade.FadeInDone());

  const auto armings = fade.HoldArmings();
  fade.MouseActivity();
  // So the mouse no longer starts the hold again.
  EXPECT_EQ(fade.HoldArmings(), armings);
  fade.HoldTick();  // five seconds later it fades out all the same
  EXPECT_TRUE(fade.FadeTimerOn());
  EXPECT_EQ(RunFade(fade).size(), 62u);
  EXPECT_TRUE(fade.Closed());
}

}  // namespace
}  // namespace kavelin
