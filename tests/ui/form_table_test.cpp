#include <gtest/gtest.h>

#include <array>

#include "ui/form_table.h"
#include "ui/twips.h"

namespace kavelin::ui {
namespace {

TEST(TwipsTest, ConvertsByDpiWithRounding) {
  struct Case {
    int twips, dpi, pixels;
  } cases[] = {
      {15, 96, 1}, {5775, 96, 385}, {4500, 96, 300}, {480, 96, 32}, {4500, 120, 375}, {4500, 144, 450},
      {7, 96, 0},  {8, 96, 1},      {-60, 96, -4},   {-68, 96, -5}, {0, 96, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(TwipsToPixels(c.twips, c.dpi), c.pixels) << c.twips << " @ " << c.dpi;
  EXPECT_EQ(PixelsToTwips(385, 96), 5775);
  EXPECT_EQ(PointsToPixels(9, 96), 12);
  EXPECT_EQ(PointsToPixels(24, 120), 40);
  EXPECT_EQ(CentredStart(1280, 385), 447);
}

TEST(FormTableTest, PlacesAddTheFramesAControlSitsIn) {
  // clang-format off
  constexpr std::array controls = {
      ControlSpec{.Kind = ControlKind::Frame, .Name = "Outer", .Left = 100, .Top = 200, .Width = 3000, .Height = 3000},
      ControlSpec{.Kind = ControlKind::Frame, .Name = "Inner", .Container = "Outer", .Left = 10, .Top = 20,
                  .Width = 1000, .Height = 1000},
      ControlSpec{.Kind = ControlKind::Label, .Name = "lbl", .Index = 1, .Container = "Inner", .Left = 1, .Top = 2},
      ControlSpec{.Kind = ControlKind::Label, .Name = "lbl", .Index = 2, .Container = "Missing", .Left = 5, .Top = 6},
      ControlSpec{.Kind = ControlKind::Label, .Name = "Loop", .Container = "Loop", .Left = 1, .Top = 1},
  };
  // clang-format on
  EXPECT_EQ(PlaceOnForm(controls, controls[2]), (TwipsRect{111, 222, 0, 0}));
  EXPECT_EQ(PlaceOnForm(controls, controls[3]), (TwipsRect{5, 6, 0, 0}));
  EXPECT_EQ(FindControl(controls, "lbl", 2), &controls[3]);
  EXPECT_EQ(FindControl(controls, "lbl"), nullptr);  // an array member needs its index
  (void)PlaceOnForm(controls, controls[4]);          // a table that names itself does not hang
}

}  // namespace
}  // namespace kavelin::ui
