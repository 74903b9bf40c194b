// The two conversions that decide which file a name opens: text to the
// system's 16-bit units, and a path to the form the system takes literally.
#include <gtest/gtest.h>

#include <string>

#include "platform/extended_path.h"
#include "platform/wtf8.h"

namespace kavelin::platform {
namespace {

using namespace std::string_literals;

// Converts with Wtf8Errors::Fail and turns a refusal into the string "(fails)", so failing cases
// compare against one fixed value whatever the units held.
std::u16string Exact(std::string_view text) {
  // Seeded with a non-empty value, so the empty case proves the conversion overwrote the output
  // instead of leaving it as it was.
  std::u16string units = u"untouched";
  if (!UnitsFromWtf8(text, units, Wtf8Errors::Fail)) return u"(fails)";
  return units;
}

// Converts with Wtf8Errors::Substitute, which every case here expects to succeed, with bad bytes
// replaced by U+FFFD.
std::u16string Substituted(std::string_view text) {
  std::u16string units;
  EXPECT_TRUE(UnitsFromWtf8(text, units, Wtf8Errors::Substitute));
  return units;
}

// Each case is checked both ways, units to text and that text back to the same units, so lone,
// reversed and final surrogates, NUL and empty input all round-trip.
TEST(Wtf8Test, EveryUnitSequenceHasOneFormThatReadsBackExactly) {
  struct Case {
    const char* What;
    std::u16string Units;
    std::string Text;
  } cases[] = {
      {"lone high surrogate", u"\xD800"s, "\xED\xA0\x80"},
      {"lone low surrogate",
       u"a\xDFFF"
       "b"s,
       "a\xED\xBF\xBF"
       "b"},
      {"pair", u"\xD83D\xDE00"s, "\xF0\x9F\x98\x80"},
      {"pair the wrong way round", u"\xDE00\xD83D"s, "\xED\xB8\x80\xED\xA0\xBD"},
      {"high surrogate last", u"x\xDBFF"s, "x\xED\xAF\xBF"},
      {"U+FFFD", u"\xFFFD"s, "\xEF\xBF\xBD"},
      {"BMP Chinese", u"程序.exe"s, "程序.exe"},
      {"NUL and ASCII", u"a\0b"s, "a\0b"s},
      {"empty", u""s, ""},
  };
  for (const Case& c : cases) {
    // The view carries its own length, so the embedded NUL in the NUL case is converted instead of
    // ending the text.
    EXPECT_EQ(Wtf8FromUnits(std::u16string_view(c.Units)), c.Text) << c.What;
    EXPECT_EQ(Exact(c.Text), c.Units) << c.What;
  }
  // The name with a lone surrogate and the name with U+FFFD stay two names.
  EXPECT_NE(Wtf8FromUnits(std::u16string_view(u"a\xD800"s)), Wtf8FromUnits(std::u16string_view(u"a\xFFFD"s)));
}

// Bytes that no unit sequence encodes to: the exact conversion refuses them and the substituting
// one replaces them. Overlong and out-of-range forms give one U+FFFD per byte, e.g. F4 90 80 80
// gives four, while a truncated sequence gives one for the whole cut-off run.
TEST(Wtf8Test, BytesThatAreNoFormFailExactlyOrBecomeReplacementCharacters) {
  struct Case {
    const char* What;
    std::string Text;
    std::u16string Substituted;
  } cases[] = {
      {"byte that starts nothing",
       "a\xFF"
       "b",
       u"a\xFFFD"
       "b"s},
      {"stray continuation byte", "\x80", u"\xFFFD"s},
      {"cut short at the end", "a\xE7\xA8", u"a\xFFFD"s},
      {"cut short by a new character",
       "\xE7\xA8"
       "b",
       u"\xFFFD"
       "b"s},
      {"overlong two bytes", "\xC0\xAF", u"\xFFFD\xFFFD"s},
      {"overlong three bytes", "\xE0\x9F\xBF", u"\xFFFD\xFFFD\xFFFD"s},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", u"\xFFFD\xFFFD\xFFFD\xFFFD"s},
      // Two halves written apart read as the pair, but Narrow never writes
      // them so: taken exactly they would be a second name for one file.
      {"pair as two halves", "\xED\xA0\xBD\xED\xB8\x80", u"\xD83D\xDE00"s},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Exact(c.Text), u"(fails)") << c.What;
    EXPECT_EQ(Substituted(c.Text), c.Substituted) << c.What;
  }
  // A refused conversion leaves the output as it was, so "kept" survives the failure on a lone
  // 0xFF byte.
  std::u16string units = u"kept";
  EXPECT_FALSE(UnitsFromWtf8("\xFF", units, Wtf8Errors::Fail));
  EXPECT_EQ(units, u"kept");
}

TEST(ExtendedPathTest, AbsolutePathsTakeTheLiteralFormAndNameWhatTheyNamedBefore) {
  struct Case {
    const char* Path;
    const char* Extended;
  } cases[] = {
      {"C:\\dir\\tool.exe.", "\\\\?\\C:\\dir\\tool.exe."},
      {"C:\\dir \\tool.exe ", "\\\\?\\C:\\dir \\tool.exe "},
      {"C:\\dir\\nul", "\\\\?\\C:\\dir\\nul"},
      {"d:/dir/a.exe", "\\\\?\\d:\\dir\\a.exe"},
      {"C:\\a\\.\\b\\..\\c.exe", "\\\\?\\C:\\a\\c.exe"},
      {"C:\\a\\\\b", "\\\\?\\C:\\a\\b"},
      {"C:\\..\\x", "\\\\?\\C:\\x"},
      {"C:\\", "\\\\?\\C:\\"},
      {"C:\\dir\\", "\\\\?\\C:\\dir\\"},
      {"\\\\server\\share\\dir\\a.exe.", "\\\\?\\UNC\\server\\share\\dir\\a.exe."},
      {"//server/share/a", "\\\\?\\UNC\\server\\share\\a"},
      {"\\\\server\\share\\..\\x", "\\\\?\\UNC\\server\\share\\x"},
      {"\\\\server\\share", "\\\\?\\UNC\\server\\share"},
      // Already literal, the system's own forms, relative: as they are.
      {"\\\\?\\C:\\x.", "\\\\?\\C:\\x."},
      {"\\\\?\\UNC\\s\\sh\\x", "\\\\?\\UNC\\s\\sh\\x"},
      {"\\\\.\\pipe\\x", "\\\\.\\pipe\\x"},
      {"\\??\\C:\\x", "\\??\\C:\\x"},
      {"\\\\server", "\\\\server"},
      {"\\dir\\tool.exe", "\\dir\\tool.exe"},
      {"C:tool.exe", "C:tool.exe"},
      {"dir\\tool.exe.", "dir\\tool.exe."},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ExtendedLengthPath(c.Path), c.Extended) << c.Path;
}

// PlainPathAgain strips the prefix from an answer only when the asked path was one that would have
// been prefixed: the UNC answer loses \\?\UNC and regains its leading \\, while a literal or
// relative question gets its answer unchanged.
TEST(ExtendedPathTest, AnswersComeBackInThePlainFormOnlyWhereThePrefixWasAdded) {
  struct Case {
    const char* Asked;
    const char* Answer;
    const char* Plain;
  } cases[] = {
      {"C:\\PROGRA~1\\a.exe.", "\\\\?\\C:\\Program Files\\a.exe.", "C:\\Program Files\\a.exe."},
      {"\\\\s\\sh\\a", "\\\\?\\UNC\\s\\sh\\a", "\\\\s\\sh\\a"},
      {"\\\\?\\C:\\a", "\\\\?\\C:\\a", "\\\\?\\C:\\a"},
      {"rel\\a", "rel\\a", "rel\\a"},
  };
  for (const Case& c : cases) EXPECT_EQ(PlainPathAgain(c.Asked, c.Answer), c.Plain) << c.Asked;
}

}  // namespace
}  // namespace kavelin::platform
