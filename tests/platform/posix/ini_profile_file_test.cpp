// What the host layer does beyond the cases the system's API shares: it edits
// one line and keeps every other byte, where Wine rewrites the whole file.
#include <gtest/gtest.h>

#include "platform/ansi_codec.h"
#include "platform/fake/fake_file_system.h"
#include "platform/posix/ini_profile_file.h"

namespace kavelin {
namespace {

TEST(IniProfileFileTest, OtherLinesKeepTheirExactBytes) {
  struct Case {
    std::string Before, Key, Value, After;
  } cases[] = {
      // Blank lines and spacing stay; a new key follows the section's last key.
      {"[Set]\r\nA = 1\r\n\r\n[B]\r\nb=2\r\n", "C", "3", "[Set]\r\nA = 1\r\nC=3\r\n\r\n[B]\r\nb=2\r\n"},
      {"[Set]\nA=1\n\n[B]\nb=2\n", "A", "5", "[Set]\nA=5\n\n[B]\nb=2\n"},
      {"x=1\r\n[Set]\r\n; c\r\nA=1\r\n", "A", "2", "x=1\r\n[Set]\r\n; c\r\nA=2\r\n"},
      // The trail byte of a double-byte name may look like a letter: no case match on it.
      // clang-format off
      {"[Set]\r\n\xB3" "a=1\r\n", "\xB3" "A", "2", "[Set]\r\n\xB3" "a=1\r\n\xB3" "A=2\r\n"},
      // clang-format on
  };
  for (const auto& c : cases) {
    platform::fake::FakeFileSystem files;
    files.PutFile("C:\\Set.ini", c.Before);
    platform::posix::IniProfileFile profile(files);
    EXPECT_TRUE(profile.WriteString("Set", platform::AnsiToUtf8(c.Key), c.Value, "C:\\Set.ini"));
    EXPECT_EQ(files.Contents("C:\\Set.ini"), c.After) << c.Before;
  }
}

TEST(IniProfileFileTest, UnwritableFileIsReportedAndLeftAlone) {
  platform::fake::FakeFileSystem files;
  files.PutFile("C:\\Set.ini", "[Set]\r\nA=1\r\n", platform::kAttributeReadOnly);
  platform::posix::IniProfileFile profile(files);
  EXPECT_FALSE(profile.WriteString("Set", "A", "2", "C:\\Set.ini"));
  EXPECT_EQ(files.Contents("C:\\Set.ini"), "[Set]\r\nA=1\r\n");
  EXPECT_EQ(profile.ReadInt("Set", "A", 0, "C:\\Set.ini"), 1);
}

}  // namespace
}  // namespace kavelin
