#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string_view>
#include <vector>

#include "platform/ansi_codec.h"
#include "ui/ansi_text.h"
#include "ui/text_fit.h"

namespace kavelin {
namespace {

using namespace std::string_view_literals;

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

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

// The recorded results were taken with the host's converter. Windows' own
// code page 936 turns text it cannot hold (invalid UTF-8, characters outside
// the code page) into other runs of '?', so there only the texts that the
// code page holds exactly are compared.
bool ComparableHere(std::string_view text) {
#ifdef _WIN32
  return platform::AnsiToUtf8(platform::Utf8ToAnsi(text)) == text;
#else
  (void)text;
  return true;
#endif
}

TEST(AnsiTextTest, InStrRevGivesTheRecordedPositions) {
  struct Case {
    std::string_view Text;
    std::string_view Searched;
    std::int32_t Position;
  } cases[] = {
#include "ansi_instrrev_recorded.inc"
  };
  for (const auto& c : cases) {
    if (ComparableHere(c.Text) && ComparableHere(c.Searched)) {
      EXPECT_EQ(AnsiInStrRev(c.Text, c.Searched), c.Position) << c.Text;
    }
  }
}

// Counts and positions from one end of the 32-bit range to the other: none
// may overflow (the sanitized build checks), and the results stay those of
// the nearest sensible value.
TEST(AnsiTextTest, AnyCountOrPositionIsSafe) {
  const std::string_view s = "abc程序";
  struct Cut {
    std::string Cut;
    std::string_view Expected;
  } cuts[] = {
      {AnsiLeft(s, kMin), ""},     {AnsiLeft(s, kMax), s},       {AnsiRight(s, kMin), ""},
      {AnsiRight(s, kMax), s},     {AnsiMid(s, kMin), s},        {AnsiMid(s, kMax), ""},
      {AnsiMid(s, kMin, kMax), s}, {AnsiMid(s, kMax, kMax), ""}, {AnsiMid(s, 2, kMax), "bc程序"},
      {AnsiMid(s, 2, kMin), ""},   {AnsiMid(s, kMin, kMin), ""}, {FitParams(s, kMin), "..."},
      {FitParams(s, kMax), s},     {FitParams(s, 2), "..."},     {FitPath(s, kMin), ""},
      {FitPath(s, kMax), s},       {FitFileName(s, kMin), ""},   {FitFileName(s, kMax), s},
  };
  for (std::size_t i = 0; i < std::size(cuts); ++i) EXPECT_EQ(cuts[i].Cut, cuts[i].Expected) << "case " << i;

  struct Search {
    std::string_view Searched;
    std::int32_t From;
    std::int32_t Position;
  } searches[] = {
      {"c", kMin, 3}, {"c", kMax, 0}, {"程序", kMax, 0}, {"程序", kMax - 1, 0},
      {"", kMin, 1},  {"", kMax, 0},  {"", 8, 8},        {"", 9, 0},
  };
  for (const auto& search : searches) {
    EXPECT_EQ(AnsiInStr(s, search.Searched, search.From), search.Position) << search.Searched << " " << search.From;
  }
}

TEST(TextFitTest, FitPathGivesTheRecordedResults) {
  struct Fitted {
    std::int32_t N;
    std::string_view Fitted;
  };
  struct Case {
    std::string_view Head;
    std::string_view Repeated;
    int Times;
    std::string_view Tail;
    std::vector<Fitted> Fits;
  };
  const Case cases[] = {
#include "text_fit_recorded_paths.inc"
  };
  for (const auto& c : cases) {
    std::string path(c.Head);
    for (int i = 0; i < c.Times; ++i) path += c.Repeated;
    path += c.Tail;
    if (!ComparableHere(path)) continue;
    for (const auto& fit : c.Fits) {
      EXPECT_EQ(FitPath(path, fit.N), fit.Fitted) << c.Head << " x" << c.Times << " n=" << fit.N;
    }
  }
}

TEST(TextFitTest, FitPathExamples) {
  struct Case {
    const char* Path;
    int N;
    const char* Fitted;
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
    const std::string fitted = FitPath(c.Path, c.N);
    EXPECT_EQ(fitted, c.Fitted) << c.Path;
    EXPECT_LE(AnsiLen(fitted), c.N) << c.Path;
  }
}

TEST(TextFitTest, FitFileNameKeepsTheExtension) {
  struct Case {
    const char* Name;
    int N;
    const char* Fitted;
  } cases[] = {
      {"short.exe", 20, "short.exe"},
      {"abcdefghijklmnop.exe", 14, "abcdefghijklmn"},  // 14 bytes or less: a plain cut
      {"a_very_long_installer_name_v1.2.3.exe", 33, "a_very_long_installer_na....3.exe"},
      {"longname.extension-that-is-far-too-long", 20, "lo...me.extensi...ng"},  // extension cut first
      {"noextensionatallinthisname", 20, "noextensionatal...me"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FitFileName(c.Name, c.N), c.Fitted) << c.Name;
    EXPECT_LE(AnsiLen(FitFileName(c.Name, c.N)), c.N) << c.Name;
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
