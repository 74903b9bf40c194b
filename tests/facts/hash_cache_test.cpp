/*
 * Tests HashCache, which returns a file's hashes and keeps them per path only while the file's
 * identity shows it unchanged, and CachedFileVersions, which keeps version data by the same rule.
 * Each case builds a fresh fake file system, fills the cache through HashesOf, changes the file,
 * then checks Cached, which must not read contents, and HashesOf against hashes taken directly
 * with GetFileHashes. Further tests bound the cache by entry count with least-recently-used
 * eviction and by bytes. They also check that a file whose identity cannot be read, an empty file
 * or a missing file is never kept.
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

// Writes at offset 0 into the existing file, so a string of the same length replaces the contents
// without changing the size, while a longer one also grows the file.
void Rewrite(platform::fake::FakeFileSystem& files, const std::string& bytes) {
  const auto file = files.Open(kProgram, platform::FileAccess::ReadWrite, platform::FileCreation::OpenExisting);
  ASSERT_TRUE(file);
  ASSERT_TRUE(file->WriteAt(0, std::as_bytes(std::span(bytes))));
}

platform::FileIdentity IdentityOf(platform::fake::FakeFileSystem& files) {
  platform::FileIdentity identity;
  EXPECT_TRUE(
      files.Open(kProgram, platform::FileAccess::Read, platform::FileCreation::OpenExisting)->Identify(identity));
  return identity;
}

TEST(HashCacheTest, AnsweredFromTheCacheOnlyWhileTheFileIsAsItWas) {
  struct Case {
    const char* Change;
    bool Journal;  // the volume keeps a change journal
    std::function<void(platform::fake::FakeFileSystem&)> Apply;
    bool Hit;
  } cases[] = {
      {"nothing", true, [](auto&) {}, true},
      {"nothing, on a volume without a journal", false, [](auto&) {}, false},
      {"contents, same size, last-write time set back", true,
       [](auto& files) {
         // Same-length contents with the old last-write time put back must still miss, so the
         // last-write time alone cannot keep an entry alive.
         const platform::FileIdentity before = IdentityOf(files);
         Rewrite(files, "PROGRAM");
         files.SetLastWriteTime(kProgram, before.LastWriteTime);
       },
       false},
      {"contents, every other field set back, the update sequence number moved", true,
       [](auto& files) {
         // Both times are put back and the assertions confirm that only the update sequence number
         // differs, so the miss proves the cache compares it.
         const platform::FileIdentity before = IdentityOf(files);
         Rewrite(files, "PROGRAM");
         files.SetTimes(kProgram, before.LastWriteTime, before.ChangeTime);
         platform::FileIdentity after = IdentityOf(files);
         EXPECT_NE(after.Usn, before.Usn);
         after.Usn = before.Usn;
         EXPECT_EQ(after, before) << "only the update sequence number tells";
       },
       false},
      {"contents, every field set back, on a volume without a journal", false,
       [](auto& files) {
         // Without a journal even an identity equal in every field does not count as unchanged;
         // this is also why the plain "nothing" case without a journal misses.
         const platform::FileIdentity before = IdentityOf(files);
         Rewrite(files, "PROGRAM");
         files.SetTimes(kProgram, before.LastWriteTime, before.ChangeTime);
         EXPECT_EQ(IdentityOf(files), before) << "nothing tells";
       },
       false},
      {"size", true, [](auto& files) { Rewrite(files, "program, longer"); }, false},
      {"last-write time only", true, [](auto& files) { files.SetLastWriteTime(kProgram, 7); }, false},
      {"another file under the same path", true, [](auto& files) { files.PutFile(kProgram, "program"); }, false},
  };
  // A fresh file system and cache per case, so no entry, hit or read count carries over from one
  // case to the next.
  for (const Case& c : cases) {
    platform::fake::FakeFileSystem files;
    files.KeepsNoJournal = !c.Journal;
    files.PutFile(kProgram, "program");
    HashCache cache;
    // The first call fills the cache; its result must equal the hashes computed directly.
    ASSERT_EQ(cache.HashesOf(files, kProgram), GetFileHashes(files, kProgram));
    c.Apply(files);
    // Taken after Apply, so it is what HashesOf must return now; the read count is sampled after
    // it so this direct hashing is not charged to the cache.
    const FileHashes now = GetFileHashes(files, kProgram);
    const std::size_t reads = files.ReadCalls;
    FileHashes cached;
    EXPECT_EQ(cache.Cached(files, kProgram, cached), c.Hit) << c.Change;
    EXPECT_EQ(cached, c.Hit ? now : FileHashes()) << c.Change;
    EXPECT_EQ(cache.HashesOf(files, kProgram), now) << c.Change;
    // A hit counts twice, once for Cached and once for HashesOf; a miss counts neither.
    EXPECT_EQ(cache.Hits(), c.Hit ? 2u : 0u) << c.Change;
    // Cached never reads the contents; HashesOf reads them on a miss only.
    EXPECT_EQ(files.ReadCalls - reads, c.Hit ? 0u : 1u) << c.Change;
  }
}

TEST(HashCacheTest, WhatCannotBeToldApartOrHashedIsNeverKept) {
  platform::fake::FakeFileSystem files;
  files.PutFile(kProgram, "program");
  files.PutFile("C:\\empty.exe", "");
  HashCache cache;
  // With identity failing the hashes are still computed and returned, but nothing is stored
  // because the entry could not be checked later.
  files.IdentifyFails = true;
  EXPECT_EQ(cache.HashesOf(files, kProgram), GetFileHashes(files, kProgram));
  EXPECT_EQ(cache.Size(), 0u);
  files.IdentifyFails = false;
  // An empty file and a missing file both give empty FileHashes and add no entry.
  EXPECT_EQ(cache.HashesOf(files, "C:\\empty.exe"), FileHashes());
  EXPECT_EQ(cache.HashesOf(files, "C:\\missing.exe"), FileHashes());
  EXPECT_EQ(cache.Size(), 0u);
}

TEST(HashCacheTest, HoldsAtMostItsCapacityDroppingTheLeastRecentlyUsed) {
  platform::fake::FakeFileSystem files;
  HashCache cache(3);
  for (const char* path : {"C:\\a.exe", "C:\\b.exe", "C:\\c.exe", "C:\\d.exe"}) files.PutFile(path, path);
  (void)cache.HashesOf(files, "C:\\a.exe");
  (void)cache.HashesOf(files, "C:\\b.exe");
  (void)cache.HashesOf(files, "C:\\c.exe");
  (void)cache.HashesOf(files, "C:\\a.exe");  // a is used again: b is now the oldest
  (void)cache.HashesOf(files, "C:\\d.exe");
  // After a, b, c, a, d the cache holds a, c and d: b was the least recently used when d arrived,
  // so it was dropped.
  EXPECT_EQ(cache.Size(), 3u);
  const std::size_t hits = cache.Hits();
  (void)cache.HashesOf(files, "C:\\a.exe");
  (void)cache.HashesOf(files, "C:\\c.exe");
  (void)cache.HashesOf(files, "C:\\d.exe");
  // Hits are counted from the sample above, so only these three look-ups are measured, and all
  // three must hit.
  EXPECT_EQ(cache.Hits(), hits + 3);
  (void)cache.HashesOf(files, "C:\\b.exe");
  EXPECT_EQ(cache.Hits(), hits + 3);
}

TEST(HashCacheTest, HoldsAtMostItsBytesSoLongPathsTakeRoomFromOthers) {
  platform::fake::FakeFileSystem files;
  const auto pathOf = [](char c, std::size_t length) { return "C:\\" + std::string(length, c) + ".exe"; };
  // Each entry is charged its path length plus two fixed amounts plus the per-entry overhead; for
  // a 1000-letter name the path is 1007 characters: "C:\", the letters and ".exe".
  const std::size_t entry = pathOf('a', 1000).size() + 32 + 64 + FileIdentityCache<FileHashes>::kEntryOverheadBytes;
  // The byte bound fits exactly three such entries, so the bytes rather than the entry count
  // decide what stays.
  HashCache cache(HashCache::kDefaultCapacity, 3 * entry);
  for (const char c : {'a', 'b', 'c', 'd'}) {
    files.PutFile(pathOf(c, 1000), std::string(1, c));
    (void)cache.HashesOf(files, pathOf(c, 1000));
  }
  EXPECT_EQ(cache.Size(), 3u);  // a went for d
  EXPECT_EQ(cache.Bytes(), 3 * entry);
  // A path of the longest kind, larger than the whole bound, is hashed but
  // not kept, and pushes nothing out.
  files.PutFile(pathOf('e', 32000), "e");
  EXPECT_EQ(cache.HashesOf(files, pathOf('e', 32000)), GetFileHashes(files, pathOf('e', 32000)));
  EXPECT_EQ(cache.Size(), 3u);
  FileHashes hash;
  EXPECT_FALSE(cache.Cached(files, pathOf('a', 1000), hash));
  for (const char c : {'b', 'c', 'd'}) EXPECT_TRUE(cache.Cached(files, pathOf(c, 1000), hash)) << c;
}

// Version data as the platform gives it: the file's bytes; none for a file
// named "*.none". Counts the loads that reach it.
class CountingVersions final : public platform::FileVersionInfo {
 public:
  explicit CountingVersions(platform::fake::FakeFileSystem& files) : files_(files) {}
  bool Load(const std::string& path, std::vector<std::byte>& data) noexcept override {
    ++Loads;
    // A missing file also gives no data, so CachedFileVersions can be tried on files it cannot
    // open.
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
  // Three rounds of both loads cost only two platform loads: the data and the lack of data are
  // each remembered after the first round.
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(versions.Load(kProgram, data));
    EXPECT_FALSE(versions.Load("C:\\Tools\\plain.none", data));
  }
  EXPECT_EQ(platformVersions.Loads, 2);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(data.data()), data.size()), "version one");

  Rewrite(files, "version two");  // same size, new contents
  ASSERT_TRUE(versions.Load(kProgram, data));
  // One more platform load: the rewrite made the kept data stale.
  EXPECT_EQ(platformVersions.Loads, 3);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(data.data()), data.size()), "version two");
  // A file that cannot be opened is asked every time, never remembered.
  EXPECT_FALSE(versions.Load("C:\\missing.exe", data));
  EXPECT_FALSE(versions.Load("C:\\missing.exe", data));
  EXPECT_EQ(platformVersions.Loads, 5);
  // Shown only, never trusted: on a volume without a change journal the data
  // is still kept by the file's size, times and ID.
  files.KeepsNoJournal = true;
  ASSERT_TRUE(versions.Load(kProgram, data));
  ASSERT_TRUE(versions.Load(kProgram, data));
  // Only one further platform load: the first call after the switch loads again, and the second is
  // answered from what it kept.
  EXPECT_EQ(platformVersions.Loads, 6);
}

}  // namespace
}  // namespace kavelin
