#include <gtest/gtest.h>

#include <vector>

#include "settings/about_model.h"

namespace kavelin::settings {
namespace {

TEST(AboutModelTest, VersionTextIsPrefixAndThreeNumbers) {
  EXPECT_EQ(AboutVersionText(3, 0, 0), "版本: 3.0.0");
  EXPECT_EQ(AboutVersionText(10, 2, 31), "版本: 10.2.31");
}

TEST(AboutModelTest, IconSlidesInFromTheRightAndRestsAtTheFirstPlaceNotRightOf720) {
  AboutSlideIn slide(4575);
  EXPECT_EQ(slide.Left(), 8575);
  int ticks = 0;
  while (slide.Tick()) ++ticks;
  EXPECT_EQ(slide.Left(), 8575 - 66 * 120);  // 655: the first step at or left of 720
  EXPECT_EQ(ticks, 66);
  EXPECT_FALSE(slide.Tick());  // the timer stays off
  EXPECT_EQ(slide.Left(), 655);

  // A new opening replays the slide from the start.
  AboutSlideIn again(4575);
  EXPECT_EQ(again.Left(), 8575);
}

}  // namespace
}  // namespace kavelin::settings
