/*
 * Checks that HashCache and CachedFileVersions answer from memory only while a file's identity is
 * unchanged, and otherwise go back to the file. Each test builds its own fake file system and
 * counts the reads or loads that reach it. Hits and ReadCalls show whether an answer came from the
 * cache. Capacity tests show which entry is dropped when the cache is full.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/fake/fake_file_system.h"
#include "facts/cached_file_versions.h"
#include "facts/file_facts.h"
#include "facts/hash_cache.h"

namespace kavelin {
namespace {

constexpr const char* kProgram = "C:\\Tools\\app.exe";

// Overwrites the program from offset zero. Equal-length bytes keep the size, and longer bytes grow
// it.
void Rewrite(platform::fake::FakeFileSystem& files, const std::string& bytes) {
  const auto file = files.Open(kProgram, platform::FileAccess::ReadWrite, platform::FileCreation::OpenExisting);
  ASSERT_TRUE(file);
  ASSERT_TRUE(file->WriteAt(0, std::as_bytes(std::span(bytes))));
}

// The first Md5Of fills the cache. Each case then changes one thing, and only the untouched case
// may be answered from memory.
TEST(HashCacheTest, AnsweredFromTheCacheOnlyWhileTheFileIsAsItWas) {
  struct Case {
    const char* change;
    std::function<void(platform::fake::FakeFileSystem&)> apply;
  } cases[] = {
      {"nothing", [](auto&) {}},
      {"contents, same size, last-write time set back",
       [](auto& files) {
         // The time taken before the rewrite is put back afterwards. "PROGRAM" and "program" are
         // both 7 bytes, so the cache must see the change although size and last-write time read
         // as before.
         platform::FileIdentity before;
         EXPECT_TRUE(
             files.Open(kProgram, platform::FileAccess::Read, platform::FileCreation::OpenExisting)->Identify(before));
         Rewrite(files, "PROGRAM");
         files.SetLastWriteTime(kProgram, before.LastWriteTime);
       }},
      {"size", [](auto& files) { Rewrite(files, "program, longer"); }},
      {"last-write time only", [](auto& files) { files.SetLastWriteTime(kProgram, 7); }},
      {"another file under the same path", [](auto& files) { files.PutFile(kProgram, "program"); }},
  };
  for (const Case& c : cases) {
    platform::fake::FakeFileSystem files;
    files.PutFile(kProgram, "program");
    HashCache cache;
    // Fills the cache. Its read happens before the count is taken below.
    ASSERT_EQ(cache.Md5Of(files, kProgram), GetFileMd5(files, kProgram));
    c.apply(files);
    // Taken after apply, so only the reads of the second lookup are counted.
    const std::size_t reads = files.ReadCalls;
    EXPECT_EQ(cache.Md5Of(files, kProgram), GetFileMd5(files, kProgram)) << c.change;
    // Only the case that changes nothing expects a hit.
    const bool unchanged = std::string(c.change) == "nothing";
    EXPECT_EQ(cache.Hits(), unchanged ? 1u : 0u) << c.change;
    // The cache's own read, then GetFileMd5's.
    EXPECT_EQ(files.ReadCalls - reads, unchanged ? 1u : 2u) << c.change;
  }
}

// A file whose identity cannot be read, an empty file and a missing file each still get an answer,
// but none is stored.
TEST(HashCacheTest, WhatCannotBeToldApartOrHashedIsNeverKept) {
  platform::fake::FakeFileSystem files;
  files.PutFile(kProgram, "program");
  files.PutFile("C:\\empty.exe", "");
  HashCache cache;
  files.IdentifyFails = true;
  EXPECT_EQ(cache.Md5Of(files, kProgram), GetFileMd5(files, kProgram));
  EXPECT_EQ(cache.Size(), 0u);
  files.IdentifyFails = false;
  EXPECT_EQ(cache.Md5Of(files, "C:\\empty.exe"), "");
  EXPECT_EQ(cache.Md5Of(files, "C:\\missing.exe"), "");
  EXPECT_EQ(cache.Size(), 0u);
}

// Trace with capacity 3: a, b and c fill it. Using a again makes b the oldest, so adding d drops
// b. a, c and d then give three hits, and b misses.
TEST(HashCacheTest, HoldsAtMostItsCapacityDroppingTheLeastRecentlyUsed) {
  platform::fake::FakeFileSystem files;
  HashCache cache(3);
  for (const char* path : {"C:\\a.exe", "C:\\b.exe", "C:\\c.exe", "C:\\d.exe"}) files.PutFile(path, path);
  (void)cache.Md5Of(files, "C:\\a.exe");
  (void)cache.Md5Of(files, "C:\\b.exe");
  (void)cache.Md5Of(files, "C:\\c.exe");
  (void)cache.Md5Of(files, "C:\\a.exe");  // a is used again: b is now the oldest
  (void)cache.Md5Of(files, "C:\\d.exe");
  EXPECT_EQ(cache.Size(), 3u);
  const std::size_t hits = cache.Hits();
  (void)cache.Md5Of(files, "C:\\a.exe");
  (void)cache.Md5Of(files, "C:\\c.exe");
  (void)cache.Md5Of(files, "C:\\d.exe");
  EXPECT_EQ(cache.Hits(), hits + 3);
  (void)cache.Md5Of(files, "C:\\b.exe");
  EXPECT_EQ(cache.Hits(), hits + 3);
}

// Version data as the platform gives it: the file's bytes; none for a file
// named "*.none". Counts the loads that reach it.
class CountingVersions final : public platform::FileVersionInfo {
 public:
  // Counts every Load that reaches it, including ones that answer no data.
  explicit CountingVersions(platform::fake::FakeFileSystem& files) : files_(files) {}
  bool Load(const std::string& path, std::vector<std::byte>& data) noexcept override {
    ++Loads;
    // A ".none" file exists but answers no data. CachedFileVersions remembers that answer; a
    // missing file it does not.
    if (path.ends_with(".none") || !files_.HasFile(path)) return false;
    const std::string bytes = files_.Contents(path);
    const auto view = std::as_bytes(std::span(bytes));
    data.assign(view.begin(), view.end());
    return true;
  }
  bool QueryTranslations(std::span<const std::byte>, std::vector<platform::VersionTranslation>&) noexcept override {
    return false;
  }
  bool QueryString(std::span<const std::byte>, const std::string&, std::string&) noexcept override { return false; }
  int Loads = 0;

 private:
  platform::fake::FakeFileSystem& files_;
};

TEST(CachedFileVersionsTest, LoadsEachFileOnceWhileItStaysAsItWasAndRemembersFilesWithoutData) {
  platform::fake::FakeFileSystem files;
  CountingVersions platformVersions(files);
  CachedFileVersions versions(files, platformVersions);
  files.PutFile(kProgram, "version one");
  files.PutFile("C:\\Tools\\plain.none", "no resource");
  std::vector<std::byte> data;
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(versions.Load(kProgram, data));
    EXPECT_FALSE(versions.Load("C:\\Tools\\plain.none", data));
  }
  // Three rounds give two loads: one for the program and one for the ".none" file, whose refusal
  // is then answered from memory.
  EXPECT_EQ(platformVersions.Loads, 2);
  // The remembered false answer for the ".none" file left data holding the program's bytes.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(data.data()), data.size()), "version one");

  // "version one" and "version two" are both 11 bytes, so the contents change while the size stays
  // the same.
  Rewrite(files, "version two");  // same size, new contents
  ASSERT_TRUE(versions.Load(kProgram, data));
  EXPECT_EQ(platformVersions.Loads, 3);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(data.data()), data.size()), "version two");
  // A file that cannot be opened is asked every time, never remembered.
  EXPECT_FALSE(versions.Load("C:\\missing.exe", data));
  EXPECT_FALSE(versions.Load("C:\\missing.exe", data));
  // The two lookups of the missing file each reach the platform: 3 + 2 = 5.
  EXPECT_EQ(platformVersions.Loads, 5);
}

}  // namespace
}  // namespace kavelin
