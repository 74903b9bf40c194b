#include <gtest/gtest.h>

#include "platform/ansi_codec.h"
#include "ui/ansi_text.h"
#include "ui/text_fit.h"

namespace kavelin {
namespace {

TEST(AnsiTextTest, CountsAndCutsInAnsiBytes) {
  EXPECT_EQ(AnsiLen("abc"), 3);
  EXPECT_EQ(AnsiLen("程序.exe"), 8);
  EXPECT_EQ(AnsiLeft("程序.exe", 4), "程序");
  EXPECT_EQ(AnsiLeft("程序.exe", 3), "程");  // half a character is dropped, never shown broken
  EXPECT_EQ(AnsiRight("a程序", 3), "序");
  EXPECT_EQ(AnsiRight("abc", 9), "abc");
  EXPECT_EQ(AnsiMid("C:\\程序", 4), "程序");
  EXPECT_EQ(AnsiMid("C:\\程序", 5), "序");  // starts inside 程: its second byte is dropped
  EXPECT_EQ(AnsiMid("abcdef", 2, 3), "bcd");
  EXPECT_EQ(AnsiLeft("abc", 0), "");
  EXPECT_EQ(AnsiLeft("abc", -1), "");
}

TEST(AnsiTextTest, SearchesCountBytesAndRespectCharacters) {
  EXPECT_EQ(AnsiInStr("C:\\a\\b", "\\", 1), 3);
  EXPECT_EQ(AnsiInStr("C:\\a\\b", "\\", 4), 5);
  EXPECT_EQ(AnsiInStr("C:\\a\\b", "x", 1), 0);
  EXPECT_EQ(AnsiInStr("程序\\x", "\\", 1), 5);
  EXPECT_EQ(AnsiInStrRev("a.b.c", "."), 4);
  EXPECT_EQ(AnsiInStrRev("abc", "."), 0);
  // 乗 is 0x81 0x5C in code page 936: its second byte is a backslash byte,
  // which must not count as a folder separator.
  ASSERT_EQ(platform::Utf8ToAnsi("乗"), "\x81\x5C");
  EXPECT_EQ(AnsiInStr("乗\\x", "\\", 1), 3);
}

TEST(TextFitTest, FitPathExamples) {
  struct Case {
    const char* path;
    int n;
    const char* fitted;
  } cases[] = {
      {"C:\\Windows\\system32\\svchost.exe", 40, "C:\\Windows\\system32\\svchost.exe"},
      {"C:\\Program Files\\Some Vendor\\Some Product\\bin\\application.exe", 40,
       "C:\\...\\Some Product\\bin\\application.exe"},
      {"C:\\Program Files\\Internet Explorer\\iexplore.exe", 40, "C:\\...\\Internet Explorer\\iexplore.exe"},
      {"C:\\Documents and Settings\\user\\Local Settings\\Temp\\a_very_long_installer_name_v1.2.3.exe", 40,
       "C:\\...\\a_very_long_installer_na....3.exe"},
      {"C:\\a_file_name_that_is_much_too_long_for_the_label_1234567.exe", 40,
       "C:\\a_file_name_that_is_much_too...67.exe"},
      {"D:\\tools\\setup.a-very-long-extension-name-that-goes-on-and-on", 40,
       "D:\\...\\setup.a-very-long-extension-...on"},
      {"C:\\程序文件\\某个很长的目录名称\\另一个目录\\应用程序.exe", 40, "C:\\...\\另一个目录\\应用程序.exe"},
      {"C:\\Program Files\\Some Vendor\\Some Product\\bin\\application.exe", 17, "C:\\Program Files\\"},
      // A file name without a dot: first bytes, "...", last two bytes.
      {"C:\\dir\\a_name_without_any_extension_that_is_too_long_to_fit", 40,
       "C:\\...\\a_name_without_any_extension...it"},
  };
  for (const auto& c : cases) {
    const std::string fitted = FitPath(c.path, c.n);
    EXPECT_EQ(fitted, c.fitted) << c.path;
    EXPECT_LE(AnsiLen(fitted), c.n) << c.path;
  }
}

TEST(TextFitTest, FitFileNameKeepsTheExtension) {
  struct Case {
    const char* name;
    int n;
    const char* fitted;
  } cases[] = {
      {"short.exe", 20, "short.exe"},
      {"abcdefghijklmnop.exe", 14, "abcdefghijklmn"},  // 14 bytes or less: a plain cut
      {"a_very_long_installer_name_v1.2.3.exe", 33, "a_very_long_installer_na....3.exe"},
      {"longname.extension-that-is-far-too-long", 20, "lo...me.extensi...ng"},  // extension cut first
      {"noextensionatallinthisname", 20, "noextensionatal...me"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FitFileName(c.name, c.n), c.fitted) << c.name;
    EXPECT_LE(AnsiLen(FitFileName(c.name, c.n)), c.n) << c.name;
  }
}

TEST(TextFitTest, FitParamsCutsTheEnd) {
  const std::string sixty(60, 'x');
  EXPECT_EQ(FitParams(sixty, 40), std::string(37, 'x') + "...");
  const std::string forty(40, 'y');
  EXPECT_EQ(FitParams(forty, 40), forty);
  // A Chinese argument cut in the middle of a character loses the half character.
  EXPECT_EQ(FitParams("a程序文件程序文件程序文件", 7), "a程...");
}

TEST(TextFitTest, ResultsNeverExceedTheWidthNorBreakACharacter) {
  const char* paths[] = {
      "C:\\程序文件\\某个很长的目录名称\\另一个目录\\一个非常非常非常长的应用程序名称.exe",
      "C:\\乗乗乗乗乗乗乗乗\\乗乗乗乗乗乗乗乗乗乗乗乗乗乗乗乗乗乗乗乗.exe",
      "C:\\x\\程序程序程序程序程序程序程序程序程序程序程序程序",
      "C:\\程序程序程序程序程序程序程序程序程序程序程序程序.程序程序程序程序程序程序程序程序",
  };
  for (const char* path : paths) {
    for (int n = 1; n <= 60; ++n) {
      const std::string fitted = FitPath(path, n);
      EXPECT_LE(AnsiLen(fitted), n) << path << " n=" << n;
      EXPECT_EQ(platform::AnsiToUtf8(platform::Utf8ToAnsi(fitted)), fitted) << path << " n=" << n;
      EXPECT_EQ(fitted.find('?'), std::string::npos) << path << " n=" << n << ": " << fitted;
    }
  }
}

}  // namespace
}  // namespace kavelin
