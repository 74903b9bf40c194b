/*
 * Checks that the application's message box passes its text, owner and flags to the platform
 * unchanged. The title is "Kavelin" unless one is given, and the answer comes back as the box's
 * answer.
 */
#include <gtest/gtest.h>

#include "platform/fake/fake_message_boxes.h"
#include "ui/app_message_box.h"

namespace kavelin {
namespace {

TEST(AppMessageBoxTest, TitledKavelinUnlessATitleIsGivenAndAnswersPassThrough) {
  platform::fake::FakeMessageBoxes boxes;
  // Answers are handed out in order: No to the first call, Yes to the second.
  boxes.Answers = {platform::kIdNo, platform::kIdYes};
  int ownerTag = 0;
  platform::NativeWindow owner = &ownerTag;

  EXPECT_EQ(AppMessageBox(boxes, owner, "确认清除?", platform::kMbYesNo | platform::kMbIconInformation),
            platform::kIdNo);
  EXPECT_EQ(AppMessageBox(boxes, nullptr, "确认退出Kavelin?", platform::kMbYesNo | platform::kMbIconQuestion, "T"),
            platform::kIdYes);
  // With the answers used up, OK is expected.
  EXPECT_EQ(AppMessageBox(boxes, nullptr, "封禁失败", platform::kMbIconWarning), platform::kIdOk);

  ASSERT_EQ(boxes.Calls.size(), 3u);
  EXPECT_EQ(boxes.Calls[0].Owner, owner);
  EXPECT_EQ(boxes.Calls[0].Text, "确认清除?");
  EXPECT_EQ(boxes.Calls[0].Title, "Kavelin");
  // kMbYesNo | kMbIconInformation = 0x04 | 0x40 = 0x44, the standard Windows flag values.
  EXPECT_EQ(boxes.Calls[0].Flags, 0x44u);
  EXPECT_EQ(boxes.Calls[1].Owner, nullptr);
  EXPECT_EQ(boxes.Calls[1].Title, "T");
  // kMbIconWarning alone is 0x30.
  EXPECT_EQ(boxes.Calls[2].Flags, 0x30u);
}

}  // namespace
}  // namespace kavelin
