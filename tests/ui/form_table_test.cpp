/*
 * Covers the unit conversions used to lay out forms and the helpers over tables of controls and
 * menu items. The helpers place a control on its form by adding up its containers' offsets and
 * look one up by identity. They also check at compile time that a table lists its enum's values in
 * order and that a menu holds each item once.
 */
#include <gtest/gtest.h>

#include <array>

#include "ui/form_table.h"
#include "ui/twips.h"

namespace kavelin::ui {
namespace {

TEST(TwipsTest, ConvertsByDpiWithRounding) {
  struct Case {
    int Twips, Dpi, Pixels;
  } cases[] = {
      {15, 96, 1}, {5775, 96, 385}, {4500, 96, 300}, {480, 96, 32}, {4500, 120, 375}, {4500, 144, 450},
      {7, 96, 0},  {8, 96, 1},      {-60, 96, -4},   {-68, 96, -5}, {0, 96, 0},
  };
  // At 96 DPI a pixel is 15 twips, 1440 per inch: 5775 / 15 = 385; 7 / 15 ≈ 0.47 gives 0 and 8 /
  // 15 ≈ 0.53 gives 1; -68 / 15 ≈ -4.53 gives -5. At 120 DPI, 4500 × 120 / 1440 = 375.
  for (const auto& c : cases) EXPECT_EQ(TwipsToPixels(c.Twips, c.Dpi), c.Pixels) << c.Twips << " @ " << c.Dpi;
  EXPECT_EQ(PixelsToTwips(385, 96), 5775);
  // A point is 1/72 inch: 9 × 96 / 72 = 12, and 24 × 120 / 72 = 40.
  EXPECT_EQ(PointsToPixels(9, 96), 12);
  EXPECT_EQ(PointsToPixels(24, 120), 40);
  // (1280 - 385) / 2 = 447.5 gives 447: the half is dropped.
  EXPECT_EQ(CentredStart(1280, 385), 447);
}

TEST(FormTableTest, PlacesAddTheFramesAControlSitsIn) {
  // First sits in Inner, which sits in Outer, so its place is 1 + 10 + 100 = 111 by 2 + 20 + 200 =
  // 222; labels given no size keep 0 by 0.
  enum class T { Outer, Inner, First, Second, Loop, Missing = 99 };
  // clang-format off
  constexpr std::array kControls = {
      ControlSpec{.Kind = ControlKind::Frame, .Id = T::Outer, .Left = 100, .Top = 200, .Width = 3000, .Height = 3000},
      ControlSpec{.Kind = ControlKind::Frame, .Id = T::Inner, .Container = T::Outer, .Left = 10, .Top = 20,
                  .Width = 1000, .Height = 1000},
      ControlSpec{.Kind = ControlKind::Label, .Id = T::First, .Index = 1, .Container = T::Inner, .Left = 1, .Top = 2},
      ControlSpec{.Kind = ControlKind::Label, .Id = T::Second, .Index = 2, .Container = T::Missing, .Left = 5, .Top = 6},
      ControlSpec{.Kind = ControlKind::Label, .Id = T::Loop, .Container = T::Loop, .Left = 1, .Top = 1},
  };
  // clang-format on
  EXPECT_EQ(PlaceOnForm(kControls, kControls[2]), (TwipsRect{111, 222, 0, 0}));
  // Second's container is not in the table, so no offset is added and it stays at its own 5, 6.
  EXPECT_EQ(PlaceOnForm(kControls, kControls[3]), (TwipsRect{5, 6, 0, 0}));
  EXPECT_EQ(FindControl(kControls, T::Second), &kControls[3]);
  // Missing is only named as a container, never as a row, so no control is found.
  EXPECT_EQ(FindControl(kControls, T::Missing), nullptr);
  EXPECT_EQ(FindControl(kControls, ControlId{}), nullptr);  // no identity names no control
  (void)PlaceOnForm(kControls, kControls[4]);               // a table that names itself does not hang
}

// The check each window's table passes at compile time: rows in the order of
// the enum, one for every value, and containers that are earlier frames or
// panels. Each faulty table breaks one of those.
TEST(FormTableTest, IdsFollowRowsFindsEachKindOfFaultyTable) {
  // Count marks the end of the enum, so a table must have exactly one row for Frame and one for
  // Label.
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
    const char* What;
    std::array<ControlSpec, 2> Rows;
    std::size_t Used;
    bool Follows;
  } cases[] = {
      {"in order", {kFrame, kLabel}, 2, true},           {"in order, no container", {kFrame, kLabelAlone}, 2, true},
      {"in a panel", {kPanel, kLabel}, 2, true},         {"a row short", {kFrame, kLabel}, 1, false},
      {"rows swapped", {kLabelAlone, kFrame}, 2, false}, {"in a later row", {kFrameInLabel, kLabelAlone}, 2, false},
      {"in itself", {kFrame, kLabelInLabel}, 2, false},  {"in a button", {kButton, kLabel}, 2, false},
  };
  // Only the first Used rows are checked, so "a row short" leaves Label without a row.
  for (const auto& c : cases) {
    EXPECT_EQ(IdsFollowRows<T>(std::span(c.Rows).first(c.Used)), c.Follows) << c.What;
  }
}

// The check each pop-up menu passes at compile time: every item of its enum
// once, separators without an identity.
TEST(FormTableTest, MenuHasEachItemOnceFindsMissingTwiceAndMisplacedItems) {
  // Count again ends the enum, so Add and Delete must each appear once as a non-separator item.
  enum class Item { Add, Delete, Count };
  constexpr MenuItemSpec kAdd{Item::Add, "添加"};
  constexpr MenuItemSpec kDelete{Item::Delete, "删除"};
  constexpr MenuItemSpec kSeparator{{}, "-"};
  constexpr MenuItemSpec kNamedSeparator{Item::Delete, "-"};
  constexpr MenuItemSpec kNameless{{}, "复制"};
  constexpr MenuItemSpec kBeyond{Item::Count, "复制"};
  struct Case {
    const char* What;
    std::array<MenuItemSpec, 3> Items;
    std::size_t Used;
    bool Whole;
  } cases[] = {
      {"each once", {kAdd, kSeparator, kDelete}, 3, true},
      {"in another order", {kDelete, kAdd, kSeparator}, 3, true},
      {"one missing", {kAdd, kSeparator, kSeparator}, 3, false},
      {"one twice", {kAdd, kDelete, kDelete}, 3, false},
      {"a separator with an identity", {kAdd, kNamedSeparator, kDelete}, 2, false},
      {"an item without one", {kAdd, kDelete, kNameless}, 3, false},
      {"an item beyond the enum", {kAdd, kDelete, kBeyond}, 3, false},
  };
  // "a separator with an identity" checks two items, so Delete appears only on a separator and
  // counts as missing.
  for (const auto& c : cases) {
    EXPECT_EQ(MenuHasEachItemOnce<Item>(std::span(c.Items).first(c.Used)), c.Whole) << c.What;
  }
}

}  // namespace
}  // namespace kavelin::ui
