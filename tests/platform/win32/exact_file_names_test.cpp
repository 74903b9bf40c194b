// Names that Windows would rework before opening: a file started through its
// literal name ("tool.exe.", "tool.exe ") is the file Kavelin reads, never the
// one the plain name would reach.
#include <gtest/gtest.h>

#include <windows.h>

#include "facts/file_facts.h"
#include "platform/file_version.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/win32_system_paths.h"
#include "support/scratch_files.h"
#include "watch/image_path.h"

namespace kavelin {
namespace {

class ExactFileNamesTest : public ::testing::Test {
 protected:
  // Made through the literal "\\?\" name, as a program that hides a file would.
  void MakeLiterally(const std::string& name, const std::string& bytes) {
    const std::wstring path = L"\\\\?\\" + platform::win32::Widen(scratch_.PathOf(name));
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << name;
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
    CloseHandle(file);
  }
  void CopyLiterally(const std::wstring& from, const std::string& name) {
    const std::wstring to = L"\\\\?\\" + platform::win32::Widen(scratch_.PathOf(name));
    ASSERT_TRUE(CopyFileW(from.c_str(), to.c_str(), FALSE)) << name;
  }
  static std::wstring WindowsFile(const wchar_t* name) {
    wchar_t directory[MAX_PATH] = {};
    GetWindowsDirectoryW(directory, MAX_PATH);
    return std::wstring(directory) + L"\\" + name;
  }
  static std::string Hash(const std::string& bytes) { return Md5Hex(std::as_bytes(std::span(bytes))); }

  test::ScratchFiles scratch_;
  platform::FileSystem& files_ = scratch_.Files();
};

TEST_F(ExactFileNamesTest, ANameEndingInADotOrASpaceIsHashedAsItselfNotAsThePlainName) {
  scratch_.Write("a.exe", "the plain file");
  for (const char* name : {"a.exe.", "a.exe "}) {
    MakeLiterally(name, std::string("the hidden file ") + name);
    EXPECT_EQ(GetFileMd5(files_, scratch_.PathOf(name)), Hash(std::string("the hidden file ") + name)) << name;
    EXPECT_TRUE(files_.PathExists(scratch_.PathOf(name))) << name;
  }
  EXPECT_EQ(GetFileMd5(files_, scratch_.PathOf("a.exe")), Hash("the plain file"));

  // Where only the plain file exists, its dotted name finds nothing.
  scratch_.Write("b.exe", "only plain");
  for (const char* name : {"b.exe.", "b.exe "}) {
    EXPECT_FALSE(files_.PathExists(scratch_.PathOf(name))) << name;
    std::uint32_t attributes = 0;
    EXPECT_FALSE(files_.GetAttributes(scratch_.PathOf(name), attributes)) << name;
    EXPECT_EQ(GetFileMd5(files_, scratch_.PathOf(name)), "") << name;
  }

  // Folders too: "dir." is made, found and removed as itself.
  ASSERT_TRUE(files_.MakeDirectory(scratch_.PathOf("dir.")));
  EXPECT_FALSE(files_.PathExists(scratch_.PathOf("dir")));
  EXPECT_TRUE(files_.RemoveEmptyDirectory(scratch_.PathOf("dir.")));
  EXPECT_FALSE(files_.PathExists(scratch_.PathOf("dir.")));
}

TEST_F(ExactFileNamesTest, TheVersionResourceIsReadFromTheDottedFile) {
  // regedit carries a version resource; the plain file is no program at all.
  const std::wstring regedit = WindowsFile(L"regedit.exe");
  CopyLiterally(regedit, "v.exe.");
  scratch_.Write("v.exe", "no program");
  const auto versions = platform::NewFileVersionInfo(files_);
  const std::string company = GetVersionString(files_, *versions, platform::win32::Narrow(regedit), "CompanyName");
  ASSERT_FALSE(company.empty()) << "regedit.exe should carry a company name";
  EXPECT_EQ(GetVersionString(files_, *versions, scratch_.PathOf("v.exe."), "CompanyName"), company);
  EXPECT_EQ(GetVersionString(files_, *versions, scratch_.PathOf("v.exe"), "CompanyName"), "");
}

TEST_F(ExactFileNamesTest, TheLongFormKeepsTheDotAndTheSpace) {
  platform::win32::Win32SystemPaths paths;
  ASSERT_TRUE(files_.MakeDirectory(scratch_.PathOf("A Long Folder Name")));
  for (const char* name : {"A Long Folder Name\\a.exe.", "A Long Folder Name\\a.exe "}) {
    MakeLiterally(name, "hidden");
    const std::string path = scratch_.PathOf(name);
    EXPECT_EQ(ToLongPath(paths, path), path) << name;
    // From the short form of the folder, when the system gives one.
    wchar_t shortForm[1024] = {};
    const std::wstring literal = L"\\\\?\\" + platform::win32::Widen(path);
    const DWORD length = GetShortPathNameW(literal.c_str(), shortForm, 1024);
    ASSERT_GT(length, 0u) << name;
    std::string shortPath = platform::win32::Narrow(std::wstring_view(shortForm, length)).substr(4);
    EXPECT_EQ(ToLongPath(paths, shortPath), path) << name << " from " << shortPath;
  }
  // A missing file has no long form: the path stays as given.
  EXPECT_EQ(ToLongPath(paths, scratch_.PathOf("missing.exe.")), scratch_.PathOf("missing.exe."));
}

}  // namespace
}  // namespace kavelin
