#include <gtest/gtest.h>

#include "app/main_window_table.h"
#include "common/version.h"
#include "settings/about_table.h"
#include "ui/twips.h"

namespace kavelin::app {
namespace {

TEST(MainWindowTableTest, CaptionCarriesMajorAndMinorVersion) {
  EXPECT_EQ(MainWindowCaption(kVersionMajor, kVersionMinor), "Kavelin 3.0");
  EXPECT_EQ(MainWindowCaption(12, 5), "Kavelin 12.5");
}

// A misplaced row in a window's table shows as a control cut off by its
// frame or by the window; every table is checked for it.
TEST(MainWindowTableTest, EveryControlLiesInsideItsContainer) {
  for (const ui::FormSpec* form : {&MainWindowForm(), &settings::AboutWindowForm()}) {
    for (const auto& control : form->Controls) {
      const auto place = ui::PlaceOnForm(form->Controls, control);
      if (control.Container != nullptr) {
        const auto* frame = ui::FindControl(form->Controls, control.Container);
        ASSERT_NE(frame, nullptr) << control.Name;
        EXPECT_LE(control.Left + control.Width, frame->Width) << control.Name;
        EXPECT_LE(control.Top + control.Height, frame->Height) << control.Name;
      }
      EXPECT_GE(place.Left, 0) << control.Name;
      EXPECT_LE(place.Left + place.Width, form->Width) << control.Name;
      EXPECT_LE(place.Top + place.Height, form->Height) << control.Name;
    }
  }
}

TEST(MainWindowTableTest, LinksFormOneArrayOfFour) {
  const auto& controls = MainWindowForm().Controls;
  const char* captions[] = {"查看", "查看", "设置", "关于"};
  for (int i = 0; i < 4; ++i) {
    const auto* link = ui::FindControl(controls, "lblMain", i);
    ASSERT_NE(link, nullptr) << i;
    EXPECT_EQ(link->Kind, ui::ControlKind::Link);
    EXPECT_STREQ(link->Caption, captions[i]);
    EXPECT_EQ(link->Colour, kLinkColour);
  }
  EXPECT_EQ(ui::FindControl(controls, "lblMain", 4), nullptr);
  // The status link sits at 1680, 480 in the panel at 60, 1020: 116, 100 pixels at 96 dpi.
  const auto place = ui::PlaceOnForm(controls, *ui::FindControl(controls, "lblProtect"));
  EXPECT_EQ(ui::TwipsToPixels(place.Left, 96), 116);
  EXPECT_EQ(ui::TwipsToPixels(place.Top, 96), 100);
}

}  // namespace
}  // namespace kavelin::app
