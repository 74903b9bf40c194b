// Text at the Windows boundary: every name the system gives comes back to it
// as the same units, and the code page still gets '?' for what it lacks.
#include "platform/win32/wide_text.h"

#include <gtest/gtest.h>

#include <windows.h>

#include "platform/ansi_codec.h"
#include "platform/win32/win32_file_system.h"
#include "support/scratch_files.h"

namespace kavelin::platform::win32 {
namespace {

TEST(WideTextTest, NamesConvertExactlyBothWaysAndCodePage936MarksWhatItLacks) {
  struct Case {
    const char* What;
    std::wstring Units;
    std::string Utf8;
    std::string Ansi;  // code page 936
  } cases[] = {
      {"lone high surrogate", L"a\xD800", "a\xED\xA0\x80", "a?"},
      {"lone low surrogate",
       L"\xDC00"
       L"b",
       "\xED\xB0\x80"
       "b",
       "?b"},
      {"pair", L"\xD83D\xDE00", "\xF0\x9F\x98\x80", "??"},
      {"U+FFFD", L"a\xFFFD", "a\xEF\xBF\xBD", "a?"},
      {"BMP Chinese", L"\x7A0B\x5E8F.exe", "\xE7\xA8\x8B\xE5\xBA\x8F.exe", "\xB3\xCC\xD0\xF2.exe"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Narrow(c.Units), c.Utf8) << c.What;
    EXPECT_EQ(Widen(c.Utf8), c.Units) << c.What;
    std::wstring exact;
    EXPECT_TRUE(WidenExact(c.Utf8, exact)) << c.What;
    EXPECT_EQ(exact, c.Units) << c.What;
    EXPECT_EQ(Utf8ToAnsi(c.Utf8), c.Ansi) << c.What;
  }
  EXPECT_NE(Narrow(L"a\xD800"), Narrow(L"a\xFFFD"));
  EXPECT_EQ(AnsiToUtf8("\xB3\xCC\xD0\xF2"), "\xE7\xA8\x8B\xE5\xBA\x8F");

  // Bytes that form no character: text gets U+FFFD, a path gets nothing.
  EXPECT_EQ(Widen("a\xFF"), L"a\xFFFD");
  std::wstring untouched = L"kept";
  EXPECT_FALSE(WidenExact("a\xFF", untouched));
  EXPECT_FALSE(WidenPath("C:\\a\xFF.exe", untouched));
  EXPECT_FALSE(WidenPath(std::string("C:\\a.exe") + '\0' + ".txt", untouched));
  EXPECT_EQ(untouched, L"kept");
}

// Two files whose names differ only in a lone surrogate against U+FFFD: each
// is opened by the name the system lists, and each gives its own contents.
TEST(WideTextTest, FileNamedWithALoneSurrogateIsNotTheOneNamedWithUFFFD) {
  test::ScratchFiles scratch;
  const std::wstring folder = Widen(scratch.PathOf(""));
  const std::wstring names[] = {L"x\xD800.dat", L"x\xFFFD.dat"};
  for (const std::wstring& name : names) {
    HANDLE file = CreateFileW((L"\\\\?\\" + folder + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) GTEST_SKIP() << "this file system takes no such name: " << GetLastError();
    const std::string bytes = Narrow(name);
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
  }
  WIN32_FIND_DATAW entry{};
  HANDLE find = FindFirstFileW((L"\\\\?\\" + folder + L"x*.dat").c_str(), &entry);
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  int seen = 0;
  do {
    const std::string name = Narrow(entry.cFileName);
    EXPECT_EQ(scratch.Read(name), name);
    ++seen;
  } while (FindNextFileW(find, &entry));
  FindClose(find);
  EXPECT_EQ(seen, 2);
}

}  // namespace
}  // namespace kavelin::platform::win32
