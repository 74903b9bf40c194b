#include <gtest/gtest.h>

#include "common/file_exists.h"
#include "common/fixed_text.h"
#include "common/text.h"
#include "platform/ansi_codec.h"
#include "support/scratch_files.h"

namespace kavelin {
namespace {

using namespace std::string_literals;

TEST(TextTest, CutAtNulAndReadFixedText) {
  struct Case {
    std::string Input, Cut, Fixed;
  } cases[] = {
      {"abc", "abc", "abc"},
      {"ab\0cd"s, "ab", "ab"},
      {"  a b  ", "  a b  ", "a b"},
      {" x \0 y "s, " x ", "x"},
      {"\t x \t", "\t x \t", "\t x \t"},  // only U+0020 is stripped
      {"", "", ""},
      {"    ", "    ", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CutAtNul(c.Input), c.Cut) << c.Input;
    EXPECT_EQ(ReadFixedText(c.Input), c.Fixed) << c.Input;
  }
}

TEST(TextTest, AnsiCodecIsCodePage936) {
  EXPECT_EQ(platform::Utf8ToAnsi("程序"), "\xB3\xCC\xD0\xF2");
  EXPECT_EQ(platform::AnsiToUtf8("\xB3\xCC\xD0\xF2"), "程序");
  EXPECT_EQ(platform::Utf8ToAnsi("C:\\a.exe"), "C:\\a.exe");
  EXPECT_TRUE(platform::IsAnsiLeadByte(0xB3));
  EXPECT_FALSE(platform::IsAnsiLeadByte('A'));
  // A character outside the code page becomes '?', one per UTF-16 unit as on Windows.
  // clang-format off
  EXPECT_EQ(platform::Utf8ToAnsi("a\xE2\x82\xAC" "b"), "a\x80" "b");  // the euro sign is in 936
  EXPECT_EQ(platform::Utf8ToAnsi("a\xF0\x9F\x98\x80" "b"), "a??b");
  // A name's lone surrogate (its own 3-byte form) and U+FFFD are marked alike.
  EXPECT_EQ(platform::Utf8ToAnsi("a\xED\xA0\x80" "b"), "a?b");
  EXPECT_EQ(platform::Utf8ToAnsi("a\xEF\xBF\xBD" "b"), "a?b");
  // clang-format on
}

TEST(FixedTextTest, AssignPadsCutsAndNeverSplitsACharacter) {
  FixedText<6> field;
  EXPECT_EQ(field.Raw(), std::string(6, '\0'));  // never assigned
  EXPECT_EQ(field.Read(), "");

  struct Case {
    std::string Text, Raw, Read;
  } cases[] = {
      {"ab", "ab    ", "ab"},
      {"abcdef", "abcdef", "abcdef"},
      {"abcdefgh", "abcdef", "abcdef"},
      {"程序文件", "\xB3\xCC\xD0\xF2\xCE\xC4", "程序文"},  // 8 bytes cut to 6 at a character boundary
      {"a程序文件", "a\xB3\xCC\xD0\xF2 ", "a程序"},        // the split character's byte becomes a space
      {" x ", " x    ", "x"},
  };
  for (const auto& c : cases) {
    field.Assign(c.Text);
    EXPECT_EQ(field.Raw(), c.Raw) << c.Text;
    EXPECT_EQ(field.Read(), c.Read) << c.Text;
  }
}

TEST(FileExistsTest, FilesFoldersAndMissingPaths) {
  test::ScratchFiles scratch;
  scratch.Write("file.txt", "x");
  ASSERT_TRUE(scratch.Files().MakeDirectory(scratch.PathOf("folder")));
  auto& files = scratch.Files();
  EXPECT_TRUE(FileExists(files, scratch.PathOf("file.txt")));
  EXPECT_FALSE(FolderExists(files, scratch.PathOf("file.txt")));
  EXPECT_FALSE(FileExists(files, scratch.PathOf("folder")));
  EXPECT_TRUE(FolderExists(files, scratch.PathOf("folder")));
  EXPECT_FALSE(FileExists(files, scratch.PathOf("missing")));
  EXPECT_FALSE(FolderExists(files, scratch.PathOf("missing")));
}

TEST(FileSystemTest, ReadOnlyFileCanBeReadButNotWritten) {
  test::ScratchFiles scratch;
  scratch.Write("ro.dat", "data");
  scratch.SetReadOnly("ro.dat", true);
  EXPECT_TRUE(scratch.IsReadOnly("ro.dat"));
  auto& files = scratch.Files();
  // Windows denies the write open. Wine running as root does not (root passes
  // the Unix permission check Wine maps the attribute to), so only the fake,
  // which models Windows, is held to it.
  if (scratch.Fake() != nullptr) {
    EXPECT_EQ(files.Open(scratch.PathOf("ro.dat"), platform::FileAccess::ReadWrite, platform::FileCreation::OpenAlways),
              nullptr);
  }
  EXPECT_EQ(scratch.Read("ro.dat"), "data");
  scratch.SetReadOnly("ro.dat", false);
  EXPECT_NE(files.Open(scratch.PathOf("ro.dat"), platform::FileAccess::ReadWrite, platform::FileCreation::OpenAlways),
            nullptr);
}

}  // namespace
}  // namespace kavelin
