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
      const int row = control.Id.Value;
      if (control.Container.IsSet()) {
        const auto* frame = ui::FindControl(form->Controls, control.Container);
        ASSERT_NE(frame, nullptr) << row;
        EXPECT_LE(control.Left + control.Width, frame->Width) << row;
        EXPECT_LE(control.Top + control.Height, frame->Height) << row;
      }
      EXPECT_GE(place.Left, 0) << row;
      EXPECT_LE(place.Left + place.Width, form->Width) << row;
      EXPECT_LE(place.Top + place.Height, form->Height) << row;
    }
  }
}

TEST(MainWindowTableTest, LinksFormOneArrayOfFour) {
  const auto& controls = MainWindowForm().Controls;
  struct Link {
    MainControl Id;
    const char* Caption;
  } links[] = {{MainControl::RulesLink, "查看"},
               {MainControl::LogLink, "查看"},
               {MainControl::SettingsLink, "设置"},
               {MainControl::AboutLink, "关于"}};
  int index = 0;
  for (const auto& [id, caption] : links) {
    const auto* link = ui::FindControl(controls, id);
    ASSERT_NE(link, nullptr) << index;
    EXPECT_EQ(link->Index, index) << "the model numbers the links in this order";
    EXPECT_EQ(link->Kind, ui::ControlKind::Link);
    EXPECT_STREQ(link->Caption, caption);
    EXPECT_EQ(link->Colour, kLinkColour);
    ++index;
  }
  int numbered = 0;
  for (const auto& control : controls) numbered += control.Index >= 0 ? 1 : 0;
  EXPECT_EQ(numbered, 4);  // no fifth link carries a number
  // The status link sits at 1680, 480 in the panel at 60, 1020: 116, 100 pixels at 96 dpi.
  const auto place = ui::PlaceOnForm(controls, *ui::FindControl(controls, MainControl::ProtectionSwitch));
  EXPECT_EQ(ui::TwipsToPixels(place.Left, 96), 116);
  EXPECT_EQ(ui::TwipsToPixels(place.Top, 96), 100);
}

}  // namespace
}  // namespace kavelin::app
