#include "watch/process_start_event.h"

#include <gtest/gtest.h>

#include "start_event_bytes.h"

namespace kavelin::test {
namespace {

const StartEventFields kFields{.Pid = 4242,
                               .CreationTime = 0x01D9'1234'5678'9ABCULL,
                               .ParentPid = 600,
                               .ImageName = u"\\Device\\HarddiskVolume1\\Tools\\\u5de5\u5177.exe"};

TEST(ProcessStartEventTest, EachVersionsLayoutGivesTheSameStart) {
  for (const std::uint8_t version : {0, 1, 2, 3, 4}) {
    const std::vector<std::byte> bytes = StartEventBytes(version, kFields);
    const auto start = ReadProcessStart(kProcessStartEventId, version, 880, bytes);
    ASSERT_TRUE(start) << int{version};
    EXPECT_EQ(start->Pid, 4242u) << int{version};
    EXPECT_EQ(start->CreationTime, kFields.CreationTime) << int{version};
    EXPECT_EQ(start->ParentPid, 600u) << int{version};
    EXPECT_EQ(start->SessionId, 1u) << int{version};
    EXPECT_EQ(start->CreatorPid, 880u) << int{version};
    EXPECT_EQ(start->ImageName, "\\Device\\HarddiskVolume1\\Tools\\工具.exe") << int{version};
  }
}

TEST(ProcessStartEventTest, BytesThatEndEarlyGiveNoStartOrAShortName) {
  const std::vector<std::byte> whole = StartEventBytes(3, kFields);
  // Everything before the name is needed: the label's 8 fixed bytes and its sub-authority.
  constexpr std::size_t kBeforeName = 4 + 8 + 8 + 4 + 8 + 4 + 4 + 4 + 4 + 8 + 4;
  for (std::size_t size = 0; size < kBeforeName; ++size) {
    EXPECT_FALSE(ReadProcessStart(1, 3, 0, std::span(whole.data(), size))) << size;
  }
  const auto nameless = ReadProcessStart(1, 3, 0, std::span(whole.data(), kBeforeName + 1));
  ASSERT_TRUE(nameless);  // half a unit of name: none
  EXPECT_EQ(nameless->ImageName, "");

  // A label claiming more sub-authorities than the bytes hold.
  StartEventFields big = kFields;
  big.SidSubAuthorities = 255;
  std::vector<std::byte> bytes = StartEventBytes(3, big);
  bytes.resize(kBeforeName + 16);
  EXPECT_FALSE(ReadProcessStart(1, 3, 0, bytes));

  // A name without its NUL ends with the bytes.
  StartEventFields open = kFields;
  open.ImageName = u"C:\\x.exe";
  open.Terminated = false;
  const auto unterminated = ReadProcessStart(1, 0, 0, StartEventBytes(0, open));
  ASSERT_TRUE(unterminated);
  EXPECT_EQ(unterminated->ImageName, "C:\\x.exe");
}

TEST(ProcessStartEventTest, OtherEventsAndLoneSurrogatesAreTakenAsTheyAre) {
  EXPECT_FALSE(ReadProcessStart(2, 2, 0, StartEventBytes(2, kFields)));  // a process stop
  StartEventFields odd = kFields;
  odd.ImageName = std::u16string(u"C:\\a") + char16_t{0xD800} + u".exe";
  const auto start = ReadProcessStart(1, 2, 0, StartEventBytes(2, odd));
  ASSERT_TRUE(start);
  EXPECT_EQ(start->ImageName, "C:\\a\xED\xA0\x80.exe");  // the lone surrogate kept, as Windows names the file
}

}  // namespace
}  // namespace kavelin::test
