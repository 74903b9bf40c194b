// A program rewritten in place with both its times set back, as
// SetFileInformationByHandle allows, is hashed again: the hash cache reuses a
// hash only by an identity that carries the volume's update sequence number,
// and reads the file every time where the volume gives none.
#include <gtest/gtest.h>

#include <windows.h>

#include "facts/file_facts.h"
#include "facts/hash_cache.h"
#include "platform/win32/wide_text.h"
#include "support/scratch_files.h"

namespace kavelin {
namespace {

platform::FileIdentity IdentityOf(platform::FileSystem& files, const std::string& path) {
  platform::FileIdentity identity;
  const auto file = files.Open(path, platform::FileAccess::Read, platform::FileCreation::OpenExisting);
  EXPECT_TRUE(file && file->Identify(identity));
  return identity;
}

// Writes bytes over the start of the file and sets its last-write and change
// times back to what they were.
void RewriteKeepingTimes(const std::string& path, const std::string& bytes) {
  std::wstring wide;
  ASSERT_TRUE(platform::win32::WidenPath(path, wide));
  HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  FILE_BASIC_INFO times{};
  ASSERT_TRUE(GetFileInformationByHandleEx(file, FileBasicInfo, &times, sizeof times));
  DWORD written = 0;
  ASSERT_TRUE(WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
  ASSERT_TRUE(SetFileInformationByHandle(file, FileBasicInfo, &times, sizeof times));
  CloseHandle(file);
}

TEST(FileIdentityWin32Test, AProgramRewrittenWithItsTimesSetBackIsHashedAgain) {
  test::ScratchFiles scratch;
  platform::FileSystem& files = scratch.Files();
  const std::string path = scratch.PathOf("app.exe");
  scratch.Write("app.exe", "program, first");

  const platform::FileIdentity first = IdentityOf(files, path);
  EXPECT_EQ(IdentityOf(files, path), first) << "an unchanged file keeps its identity";
  EXPECT_EQ(first.HasUsn, first.Usn != 0);
  RecordProperty("update_sequence_number", first.HasUsn ? std::to_string(first.Usn) : "none");

  HashCache cache;
  ASSERT_EQ(cache.HashesOf(files, path), GetFileHashes(files, path));
  RewriteKeepingTimes(path, "PROGRAM, FIRST");
  const platform::FileIdentity second = IdentityOf(files, path);
  EXPECT_EQ(second.LastWriteTime, first.LastWriteTime);
  // The cache answers with the file as it stands, whatever the volume tells.
  FileHashes cached;
  EXPECT_FALSE(cache.Cached(files, path, cached));
  EXPECT_EQ(cache.HashesOf(files, path).Md5, Md5Hex(std::as_bytes(std::span(std::string_view("PROGRAM, FIRST")))));
  if (!first.HasUsn) {
    EXPECT_EQ(cache.Size(), 0u) << "nothing is kept without an update sequence number";
  }
}

}  // namespace
}  // namespace kavelin
