/*
 * Drives InfoPopup through TestInfoView, a view that only records what the controller asks of it.
 * The tests follow the popup's life: creation at the saved or default place, fade-in, hold,
 * fade-out, destruction, and replacing a message already shown. Timer ticks are called by hand,
 * and the view's FadeOn and HoldOn flags record which timers the controller has switched on.
 * Destroy hands the view's Place back to the controller, which keeps it for the next opening.
 */
#include <gtest/gtest.h>

#include <string>

#include "notify/info_popup.h"

namespace kavelin {
namespace {

// The window as the controller leaves it; a test moves it by setting Place.
class TestInfoView final : public InfoPopupView {
 public:
  // The fixed screen size in twips matches the one in the model tests.
  void ScreenSize(std::int32_t& width, std::int32_t& height) noexcept override {
    width = 15360;
    height = 11520;
  }
  // Marks the window as existing even when creation is reported as failed.
  bool Create(TwipPoint place) noexcept override {
    ++Created;
    Exists = true;
    Place = place;
    return CanCreate;
  }
  void SetMessage(const std::string& text, const std::string& outcome) noexcept override {
    Message = text;
    Outcome = outcome;
  }
  void SetIcon(InfoIcon icon) noexcept override { Icon = icon; }
  void SetAlpha(std::int32_t alpha) noexcept override { Alpha = alpha; }
  void ShowWithoutActivation() noexcept override { ++Shows; }
  void SetFadeTimer(bool on) noexcept override { FadeOn = on; }
  void RestartHoldTimer() noexcept override {
    HoldOn = true;
    ++HoldStarts;
  }
  void StopHoldTimer() noexcept override { HoldOn = false; }
  // Adds "v" for down and "^" for up, so the order of clicks can be checked.
  void ScrollText(bool down) noexcept override { Scrolls += down ? "v" : "^"; }
  // Both timers stop here, so tests can check they end with the window.
  void Destroy(TwipPoint& place) noexcept override {
    Exists = false;
    FadeOn = HoldOn = false;
    place = Place;
  }

  bool CanCreate = true;
  int Created = 0;
  bool Exists = false;
  TwipPoint Place;
  std::string Message;
  std::string Outcome;
  InfoIcon Icon = InfoIcon::Allow;
  std::int32_t Alpha = -1;
  int Shows = 0;
  bool FadeOn = false;
  bool HoldOn = false;
  int HoldStarts = 0;
  std::string Scrolls;
};

LogRecord Record(std::int32_t mode, const char* path) {
  LogRecord r;
  r.ImagePath.Assign(path);
  r.CommandLine.Assign("(n/a)");
  r.ParentPath.Assign("C:\\Windows\\explorer.exe");
  r.Time = {2024, 5, 5, 3, 17, 9, 30, 0};
  r.Mode = static_cast<LogMode>(mode);
  return r;
}

// 9825 across and 9335 down, the corner InfoPlacement gives for the origin.
constexpr TwipPoint kDefaultCorner{15360 - 4935 - 600, 11520 - 1635 - 550};

struct InfoPopupTest : testing::Test {
  TestInfoView View;
  InfoPopup Popup{View};

  // 50 steps to 255 and one more tick that ends the fade-in.
  void FadeIn() {
    for (int i = 0; i < 51; ++i) Popup.FadeTimerTick();
  }
  // One hold tick, then 63 fade ticks, the last of which destroys the window.
  void FadeOut() {
    Popup.HoldTimerTick();
    for (int i = 0; i < 63; ++i) Popup.FadeTimerTick();
  }
};

TEST_F(InfoPopupTest, OneAnnouncementFadesInHoldsFadesOutAndCloses) {
  Popup.ShowInfo(Record(5, "C:\\A\\a.exe"));
  EXPECT_EQ(View.Created, 1);
  EXPECT_EQ(View.Place, kDefaultCorner);
  EXPECT_EQ(View.Shows, 1);
  // It starts at alpha 55 with only the fade timer running.
  EXPECT_EQ(View.Alpha, 55);
  EXPECT_TRUE(View.FadeOn);
  EXPECT_FALSE(View.HoldOn);
  EXPECT_TRUE(Popup.InfoVisible());
  EXPECT_EQ(View.Outcome, "操作-> 允许 (自动)");
  EXPECT_EQ(View.Icon, InfoIcon::Allow);

  FadeIn();
  EXPECT_EQ(View.Alpha, 255);
  EXPECT_FALSE(View.FadeOn);
  EXPECT_TRUE(View.HoldOn);

  Popup.HoldTimerTick();
  EXPECT_TRUE(View.FadeOn);
  EXPECT_FALSE(View.HoldOn);
  for (int i = 0; i < 62; ++i) Popup.FadeTimerTick();
  // After 62 ticks the alpha is 5 and the window still exists.
  EXPECT_EQ(View.Alpha, 5);
  EXPECT_TRUE(View.Exists);
  Popup.FadeTimerTick();  // the 63rd
  EXPECT_FALSE(View.Exists);
  EXPECT_FALSE(Popup.InfoVisible());
}

TEST_F(InfoPopupTest, SecondAnnouncementReplacesTextAndIconInPlaceAtFullOpacity) {
  Popup.ShowInfo(Record(4, "C:\\A\\a.exe"));
  FadeIn();
  Popup.HoldTimerTick();
  for (int i = 0; i < 20; ++i) Popup.FadeTimerTick();  // fading out

  const int holdStarts = View.HoldStarts;
  // A second ShowInfo while the window exists, even while it fades out, reuses it.
  Popup.ShowInfo(Record(3, "C:\\B\\b.exe"));
  EXPECT_EQ(View.Created, 1);
  EXPECT_EQ(View.Shows, 1);
  EXPECT_NE(View.Message.find("程序: C:\\B\\b.exe"), std::string::npos);
  EXPECT_EQ(View.Outcome, "操作-> 阻止");
  EXPECT_EQ(View.Icon, InfoIcon::Block);
  EXPECT_EQ(View.Alpha, 255);
  EXPECT_FALSE(View.FadeOn);
  // Each new announcement starts the hold once more.
  EXPECT_EQ(View.HoldStarts, holdStarts + 1);
}

TEST_F(InfoPopupTest, MouseAndArrowsReArmOnlyOnceTheFadeInIsOver) {
  Popup.ShowInfo(Record(0, "C:\\A\\a.exe"));
  Popup.FadeTimerTick();
  Popup.ScrollClick(true);
  Popup.MouseActivity();
  EXPECT_EQ(View.Scrolls, "v");  // the arrow scrolls all the same
  // Mouse and arrow during the fade-in leave the alpha at one step, 59, and start no hold.
  EXPECT_EQ(View.Alpha, 59);
  EXPECT_TRUE(View.FadeOn);
  EXPECT_EQ(View.HoldStarts, 0);

  FadeIn();
  Popup.HoldTimerTick();
  Popup.FadeTimerTick();
  Popup.ScrollClick(false);
  EXPECT_EQ(View.Scrolls, "v^");
  EXPECT_EQ(View.Alpha, 255);
  EXPECT_FALSE(View.FadeOn);
  // Two hold starts: one at the end of the fade-in and one from the arrow click during the
  // fade-out.
  EXPECT_EQ(View.HoldStarts, 2);
}

TEST_F(InfoPopupTest, AnnouncementDuringTheFadeInLeavesAWindowTheMouseCannotHold) {
  Popup.ShowInfo(Record(0, "C:\\A\\a.exe"));
  for (int i = 0; i < 5; ++i) Popup.FadeTimerTick();
  // A second announcement during the fade-in.
  Popup.ShowInfo(Record(1, "C:\\B\\b.exe"));
  EXPECT_EQ(View.Alpha, 255);
  EXPECT_TRUE(View.HoldOn);
  Popup.HoldTimerTick();
  Popup.MouseActivity();
  // The mouse is ignored because the fade-in never finished.
  EXPECT_TRUE(View.FadeOn);  // still fading out
  for (int i = 0; i < 63; ++i) Popup.FadeTimerTick();
  EXPECT_FALSE(View.Exists);
}

TEST_F(InfoPopupTest, NextPopUpOpensWhereTheLastWasLeftUnlessThatWasTheOrigin) {
  struct Case {
    TwipPoint LeftAt;
    TwipPoint NextAt;
  } cases[] = {{{300, 450}, {300, 450}}, {{0, 0}, kDefaultCorner}, {{0, 450}, {0, 450}}};
  for (const auto& c : cases) {
    Popup.ShowInfo(Record(0, "C:\\A\\a.exe"));
    View.Place = c.LeftAt;  // dragged there
    Popup.Close();          // "x"
    EXPECT_FALSE(View.Exists);
    EXPECT_EQ(Popup.InfoPos(), c.LeftAt);
    Popup.ShowInfo(Record(0, "C:\\A\\a.exe"));
    EXPECT_EQ(View.Place, c.NextAt);
    FadeIn();
    // Each case ends with the popup closed, so the next case creates the window anew.
    FadeOut();
    EXPECT_FALSE(Popup.InfoVisible());
  }
}

TEST_F(InfoPopupTest, WindowThatCannotBeMadeShowsNothingAndTheNextAnnouncementTriesAgain) {
  View.CanCreate = false;
  Popup.ShowInfo(Record(0, "C:\\A\\a.exe"));
  // After a failed Create the popup is neither visible nor shown.
  EXPECT_FALSE(Popup.InfoVisible());
  EXPECT_EQ(View.Shows, 0);
  View.CanCreate = true;
  Popup.ShowInfo(Record(0, "C:\\A\\a.exe"));
  EXPECT_TRUE(Popup.InfoVisible());
  // The second announcement calls Create again.
  EXPECT_EQ(View.Created, 2);
}

}  // namespace
}  // namespace kavelin
