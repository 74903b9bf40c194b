#include <gtest/gtest.h>

#include <string>

#include "notify/info_popup.h"

namespace kavelin {
namespace {

// The window as the controller leaves it; a test moves it by setting Place.
class TestInfoView final : public InfoPopupView {
 public:
  void ScreenSize(std::int32_t& width, std::int32_t& height) noexcept override {
    width = 15360;
    height = 11520;
  }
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
  void ScrollText(bool down) noexcept override { Scrolls += down ? "v" : "^"; }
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

constexpr TwipPoint kDefaultCorner{15360 - 4935 - 600, 11520 - 1635 - 550};

struct InfoPopupTest : testing::Test {
  TestInfoView view;
  InfoPopup popup{view};

  void FadeIn() {
    for (int i = 0; i < 51; ++i) popup.FadeTimerTick();
  }
  void FadeOut() {
    popup.HoldTimerTick();
    for (int i = 0; i < 63; ++i) popup.FadeTimerTick();
  }
};

TEST_F(InfoPopupTest, OneAnnouncementFadesInHoldsFadesOutAndCloses) {
  popup.ShowInfo(Record(5, "C:\\A\\a.exe"));
  EXPECT_EQ(view.Created, 1);
  EXPECT_EQ(view.Place, kDefaultCorner);
  EXPECT_EQ(view.Shows, 1);
  EXPECT_EQ(view.Alpha, 55);
  EXPECT_TRUE(view.FadeOn);
  EXPECT_FALSE(view.HoldOn);
  EXPECT_TRUE(popup.InfoVisible());
  EXPECT_EQ(view.Outcome, "操作-> 允许 (自动)");
  EXPECT_EQ(view.Icon, InfoIcon::Allow);

  FadeIn();
  EXPECT_EQ(view.Alpha, 255);
  EXPECT_FALSE(view.FadeOn);
  EXPECT_TRUE(view.HoldOn);

  popup.HoldTimerTick();
  EXPECT_TRUE(view.FadeOn);
  EXPECT_FALSE(view.HoldOn);
  for (int i = 0; i < 62; ++i) popup.FadeTimerTick();
  EXPECT_EQ(view.Alpha, 5);
  EXPECT_TRUE(view.Exists);
  popup.FadeTimerTick();  // the 63rd
  EXPECT_FALSE(view.Exists);
  EXPECT_FALSE(popup.InfoVisible());
}

TEST_F(InfoPopupTest, SecondAnnouncementReplacesTextAndIconInPlaceAtFullOpacity) {
  popup.ShowInfo(Record(4, "C:\\A\\a.exe"));
  FadeIn();
  popup.HoldTimerTick();
  for (int i = 0; i < 20; ++i) popup.FadeTimerTick();  // fading out

  const int holdStarts = view.HoldStarts;
  popup.ShowInfo(Record(3, "C:\\B\\b.exe"));
  EXPECT_EQ(view.Created, 1);
  EXPECT_EQ(view.Shows, 1);
  EXPECT_NE(view.Message.find("程序: C:\\B\\b.exe"), std::string::npos);
  EXPECT_EQ(view.Outcome, "操作-> 阻止");
  EXPECT_EQ(view.Icon, InfoIcon::Block);
  EXPECT_EQ(view.Alpha, 255);
  EXPECT_FALSE(view.FadeOn);
  EXPECT_EQ(view.HoldStarts, holdStarts + 1);
}

TEST_F(InfoPopupTest, MouseAndArrowsReArmOnlyOnceTheFadeInIsOver) {
  popup.ShowInfo(Record(0, "C:\\A\\a.exe"));
  popup.FadeTimerTick();
  popup.ScrollClick(true);
  popup.MouseActivity();
  EXPECT_EQ(view.Scrolls, "v");  // the arrow scrolls all the same
  EXPECT_EQ(view.Alpha, 59);
  EXPECT_TRUE(view.FadeOn);
  EXPECT_EQ(view.HoldStarts, 0);

  FadeIn();
  popup.HoldTimerTick();
  popup.FadeTimerTick();
  popup.ScrollClick(false);
  EXPECT_EQ(view.Scrolls, "v^");
  EXPECT_EQ(view.Alpha, 255);
  EXPECT_FALSE(view.FadeOn);
  EXPECT_EQ(view.HoldStarts, 2);
}

TEST_F(InfoPopupTest, AnnouncementDuringTheFadeInLeavesAWindowTheMouseCannotHold) {
  popup.ShowInfo(Record(0, "C:\\A\\a.exe"));
  for (int i = 0; i < 5; ++i) popup.FadeTimerTick();
  popup.ShowInfo(Record(1, "C:\\B\\b.exe"));
  EXPECT_EQ(view.Alpha, 255);
  EXPECT_TRUE(view.HoldOn);
  popup.HoldTimerTick();
  popup.MouseActivity();
  EXPECT_TRUE(view.FadeOn);  // still fading out
  for (int i = 0; i < 63; ++i) popup.FadeTimerTick();
  EXPECT_FALSE(view.Exists);
}

TEST_F(InfoPopupTest, NextPopUpOpensWhereTheLastWasLeftUnlessThatWasTheOrigin) {
  struct Case {
    TwipPoint leftAt;
    TwipPoint nextAt;
  } cases[] = {{{300, 450}, {300, 450}}, {{0, 0}, kDefaultCorner}, {{0, 450}, {0, 450}}};
  for (const auto& c : cases) {
    popup.ShowInfo(Record(0, "C:\\A\\a.exe"));
    view.Place = c.leftAt;  // dragged there
    popup.Close();          // "x"
    EXPECT_FALSE(view.Exists);
    EXPECT_EQ(popup.InfoPos(), c.leftAt);
    popup.ShowInfo(Record(0, "C:\\A\\a.exe"));
    EXPECT_EQ(view.Place, c.nextAt);
    FadeIn();
    FadeOut();
    EXPECT_FALSE(popup.InfoVisible());
  }
}

TEST_F(InfoPopupTest, WindowThatCannotBeMadeShowsNothingAndTheNextAnnouncementTriesAgain) {
  view.CanCreate = false;
  popup.ShowInfo(Record(0, "C:\\A\\a.exe"));
  EXPECT_FALSE(popup.InfoVisible());
  EXPECT_EQ(view.Shows, 0);
  view.CanCreate = true;
  popup.ShowInfo(Record(0, "C:\\A\\a.exe"));
  EXPECT_TRUE(popup.InfoVisible());
  EXPECT_EQ(view.Created, 2);
}

}  // namespace
}  // namespace kavelin
