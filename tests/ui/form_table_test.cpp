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
  enum class T { Outer, Inner, First, Second, Loop, Missing = 99 };
  // clang-format off
  constexpr std::array controls = {
      ControlSpec{.Kind = ControlKind::Frame, .Id = T::Outer, .Left = 100, .Top = 200, .Width = 3000, .Height = 3000},
      ControlSpec{.Kind = ControlKind::Frame, .Id = T::Inner, .Container = T::Outer, .Left = 10, .Top = 20,
                  .Width = 1000, .Height = 1000},
      ControlSpec{.Kind = ControlKind::Label, .Id = T::First, .Index = 1, .Container = T::Inner, .Left = 1, .Top = 2},
      ControlSpec{.Kind = ControlKind::Label, .Id = T::Second, .Index = 2, .Container = T::Missing, .Left = 5, .Top = 6},
      ControlSpec{.Kind = ControlKind::Label, .Id = T::Loop, .Container = T::Loop, .Left = 1, .Top = 1},
  };
  // clang-format on
  EXPECT_EQ(PlaceOnForm(controls, controls[2]), (TwipsRect{111, 222, 0, 0}));
  EXPECT_EQ(PlaceOnForm(controls, controls[3]), (TwipsRect{5, 6, 0, 0}));
  EXPECT_EQ(FindControl(controls, T::Second), &controls[3]);
  EXPECT_EQ(FindControl(controls, T::Missing), nullptr);
  EXPECT_EQ(FindControl(controls, ControlId{}), nullptr);  // no identity names no control
  (void)PlaceOnForm(controls, controls[4]);                // a table that names itself does not hang
}

// The check each window's table passes at compile time: rows in the order of
// the enum, one for every value, and containers that are earlier frames or
// panels. Each faulty table breaks one of those.
TEST(FormTableTest, IdsFollowRowsFindsEachKindOfFaultyTable) {
  enum class T { Frame, Label, Count };
  // clang-format off
  constexpr ControlSpec kFrame{.Kind = ControlKind::Frame, .Id = T::Frame};
  constexpr ControlSpec kLabel{.Kind = ControlKind::Label, .Id = T::Label, .Container = T::Frame};
  constexpr ControlSpec kLabelAlone{.Kind = ControlKind::Label, .Id = T::Label};
  constexpr ControlSpec kLabelInLabel{.Kind = ControlKind::Label, .Id = T::Label, .Container = T::Label};
  constexpr ControlSpec kFrameInLabel{.Kind = ControlKind::Frame, .Id = T::Frame, .Container = T::Label};
  constexpr ControlSpec kPanel{.Kind = ControlKind::Panel, .Id = T::Frame};
  constexpr ControlSpec kButton{.Kind = ControlKind::Button, .Id = T::Frame};
  // clang-format on
  struct Case {
    const char* what;
    std::array<ControlSpec, 2> rows;
    std::size_t used;
    bool follows;
  } cases[] = {
      {"in order", {kFrame, kLabel}, 2, true},           {"in order, no container", {kFrame, kLabelAlone}, 2, true},
      {"in a panel", {kPanel, kLabel}, 2, true},         {"a row short", {kFrame, kLabel}, 1, false},
      {"rows swapped", {kLabelAlone, kFrame}, 2, false}, {"in a later row", {kFrameInLabel, kLabelAlone}, 2, false},
      {"in itself", {kFrame, kLabelInLabel}, 2, false},  {"in a button", {kButton, kLabel}, 2, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IdsFollowRows<T>(std::span(c.rows).first(c.used)), c.follows) << c.what;
  }
}

// The check each pop-up menu passes at compile time: every item of its enum
// once, separators without an identity.
TEST(FormTableTest, MenuHasEachItemOnceFindsMissingTwiceAndMisplacedItems) {
  enum class Item { Add, Delete, Count };
  constexpr MenuItemSpec kAdd{Item::Add, "添加"};
  constexpr MenuItemSpec kDelete{Item::Delete, "删除"};
  constexpr MenuItemSpec kSeparator{{}, "-"};
  constexpr MenuItemSpec kNamedSeparator{Item::Delete, "-"};
  constexpr MenuItemSpec kNameless{{}, "复制"};
  constexpr MenuItemSpec kBeyond{Item::Count, "复制"};
  struct Case {
    const char* what;
    std::array<MenuItemSpec, 3> items;
    std::size_t used;
    bool whole;
  } cases[] = {
      {"each once", {kAdd, kSeparator, kDelete}, 3, true},
      {"in another order", {kDelete, kAdd, kSeparator}, 3, true},
      {"one missing", {kAdd, kSeparator, kSeparator}, 3, false},
      {"one twice", {kAdd, kDelete, kDelete}, 3, false},
      {"a separator with an identity", {kAdd, kNamedSeparator, kDelete}, 2, false},
      {"an item without one", {kAdd, kDelete, kNameless}, 3, false},
      {"an item beyond the enum", {kAdd, kDelete, kBeyond}, 3, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MenuHasEachItemOnce<Item>(std::span(c.items).first(c.used)), c.whole) << c.what;
  }
}

}  // namespace
}  // namespace kavelin::ui
