/*
 * Exercises RuleStore over Trust.dat on scratch files, often a fake file system that counts
 * operations and fails or blocks chosen ones. The store keeps its rules in memory. FindRule
 * answers from there without touching the file, while AppendRule, DeleteTrust and RefreshIfChanged
 * write or reread Trust.dat and bring the in-memory rules up to date. The tests check the bytes
 * left in the file, its read-only flag, what a query matches, that failed writes leave the file as
 * it was, and that lookups are not held up by a blocked file. A policy set with SetPolicy adds its
 * own rules and can take Trust.dat's out of force.
 */
#include "rules/rule_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <future>
#include <initializer_list>
#include <thread>
#include <vector>

#include "common/file_exists.h"
#include "support/record_files.h"
#include "support/scratch_files.h"
#include "facts/file_facts.h"

namespace kavelin {
namespace {

using platform::fake::FileOperation;

// Builds a stored rule or a query. A ban leaves Hash unassigned, so its hash field encodes as 32
// NUL bytes rather than spaces.
RuleRecord Rule(const std::string& path, const std::string& hash, RuleKind kind) {
  RuleRecord rule;
  rule.Path.Assign(path);
  if (kind != RuleKind::BannedProgram) rule.Hash.Assign(hash);
  rule.Kind = static_cast<std::int32_t>(kind);
  return rule;
}

// Rule number i of a numbered Trust.dat: distinct path and hash per number.
std::string Numbered(int i) {
  char hash[40];
  // %032X gives 32 upper-case hex digits, so i = 2000 yields a hash ending in 7D0, the one looked
  // up as the last record further down.
  std::snprintf(hash, sizeof hash, "%032X", i);
  return test::RuleRecordBytesOf(Rule("C:\\r" + std::to_string(i) + ".exe", hash, RuleKind::TrustedProgram));
}

// Records first through last inclusive, each kRuleRecordSize bytes, so NumberedRange(1, 600) is
// 600 * 296 = 177600 bytes.
std::string NumberedRange(int first, int last) {
  std::string bytes;
  for (int i = first; i <= last; ++i) bytes += Numbered(i);
  return bytes;
}

class RuleStoreTest : public ::testing::Test {
 protected:
  std::string TrustBytes() { return scratch_.Read("Trust.dat"); }
  // Counts the operations on the fake and fails the failAt-th one of kind failing.
  void CountOperations(FileOperation failing = FileOperation::Open, int failAt = 0) {
    // Each call bumps the count for its operation and fails only the failAt-th call of the failing
    // kind. With the default failAt of 0 no count is ever 0 after the increment, so nothing fails
    // and operations are only counted.
    scratch_.Fake()->FailWhen = [this, failing, failAt](FileOperation op, const std::string&) {
      const int seen = ++counts_[static_cast<int>(op)];
      return op == failing && seen == failAt;
    };
  }
  int Count(FileOperation op) const { return counts_[static_cast<int>(op)]; }

  test::ScratchFiles scratch_;
  // Declared after scratch_ because members are initialised in declaration order, so the scratch
  // files exist before the store is built on them.
  RuleStore store_{scratch_.Files(), scratch_.PathOf("Trust.dat")};
  // Indexed by the FileOperation's integer value, and reset with std::fill before each phase that
  // is counted.
  int counts_[8] = {};
};

// A lookup or a delete on a missing Trust.dat fails without creating the file. Only
// RefreshIfChanged creates it, empty, and the first append then writes exactly one record and
// marks the file read-only.
TEST_F(RuleStoreTest, WithoutTrustFile) {
  const RuleRecord ban = Rule("C:\\Tools\\App.exe", "", RuleKind::BannedProgram);
  EXPECT_FALSE(store_.DeleteTrust(1));
  EXPECT_FALSE(store_.FindRule(ban));
  EXPECT_FALSE(FileExists(scratch_.Files(), store_.TrustPath())) << "a lookup opens no file";
  EXPECT_TRUE(store_.RefreshIfChanged());
  ASSERT_TRUE(FileExists(scratch_.Files(), store_.TrustPath())) << "the refresh leaves an empty Trust.dat";
  EXPECT_EQ(TrustBytes(), "");
  EXPECT_FALSE(store_.FindRule(ban));

  EXPECT_TRUE(store_.AppendRule(ban));
  EXPECT_EQ(TrustBytes(), test::RuleRecordBytesOf(ban));
  EXPECT_TRUE(scratch_.IsReadOnly("Trust.dat"));
}

TEST_F(RuleStoreTest, AppendGoesJustPastTheLastWholeRecord) {
  const std::string twoAndAPart = NumberedRange(1, 2) + "partial!";  // 600 bytes
  scratch_.Write("Trust.dat", twoAndAPart);
  const RuleRecord ban = Rule("C:\\x.exe", "", RuleKind::BannedProgram);
  // The 8-byte fragment is not a record, so it is overwritten rather than kept in front of the new
  // one.
  EXPECT_TRUE(store_.AppendRule(ban));
  EXPECT_EQ(TrustBytes(), NumberedRange(1, 2) + test::RuleRecordBytesOf(ban));  // record 3 at byte 592
}

// The read-only attribute stops neither reading nor writing through the store, and each write
// leaves the attribute set again.
TEST_F(RuleStoreTest, ReadOnlyFileIsReadAndWrittenAndStaysReadOnly) {
  scratch_.Write("Trust.dat", NumberedRange(1, 3));
  scratch_.SetReadOnly("Trust.dat", true);
  // With the path left empty, this trust query can match on its hash alone.
  const RuleRecord third = Rule("", "00000000000000000000000000000003", RuleKind::TrustedProgram);
  EXPECT_TRUE(store_.RefreshIfChanged());
  EXPECT_TRUE(store_.FindRule(third));

  const RuleRecord ban = Rule("C:\\x.exe", "", RuleKind::BannedProgram);
  EXPECT_TRUE(store_.AppendRule(ban));
  EXPECT_TRUE(scratch_.IsReadOnly("Trust.dat"));
  // Records are numbered from 1. Deleting the first moves the others up, leaving records 2 and 3
  // followed by the appended ban.
  EXPECT_TRUE(store_.DeleteTrust(1));
  EXPECT_TRUE(scratch_.IsReadOnly("Trust.dat"));
  EXPECT_EQ(TrustBytes(), NumberedRange(2, 3) + test::RuleRecordBytesOf(ban));
}

TEST_F(RuleStoreTest, WhatMatchesWhat) {
  const std::string hashA = "900150983CD24FB0D6963F7D28E17F72";
  const std::string hashB = "0CC175B9C0F1B6A831C399E269772661";
  ASSERT_TRUE(store_.AppendRule(Rule("C:\\Tools\\App.exe", "", RuleKind::BannedProgram)));
  ASSERT_TRUE(store_.AppendRule(Rule("C:\\a.exe", hashA, RuleKind::TrustedProgram)));
  ASSERT_TRUE(store_.AppendRule(Rule("C:\\b.exe", hashB, RuleKind::TrustedParent)));
  // A trust rule for a file that cannot be read is stored with a blank hash.
  ASSERT_TRUE(store_.AppendRule(Rule(scratch_.PathOf("missing.exe"), "", RuleKind::TrustedProgram)));
  // 3 * 296 + 260 = 1148 is where the fourth record's hash field starts, and all 32 of its bytes
  // are spaces.
  ASSERT_EQ(TrustBytes().substr(3 * kRuleRecordSize + 260, 32), std::string(32, ' '));

  struct Case {
    const char* Label;
    RuleRecord Query;
    bool Found;
  } cases[] = {
      {"ban: case and surrounding spaces do not matter", Rule(" c:\\tools\\app.exe ", "", RuleKind::BannedProgram),
       true},
      {"ban: another file", Rule("C:\\Tools\\App2.exe", "", RuleKind::BannedProgram), false},
      {"ban: the path of a trust rule", Rule("C:\\a.exe", "", RuleKind::BannedProgram), false},
      {"program: by hash, whatever the path", Rule("D:\\elsewhere.exe", hashA, RuleKind::TrustedProgram), true},
      {"parent query never matches a program rule", Rule("C:\\a.exe", hashA, RuleKind::TrustedParent), false},
      {"program query never matches a parent rule", Rule("C:\\b.exe", hashB, RuleKind::TrustedProgram), false},
      {"parent: by hash", Rule("C:\\c.exe", hashB, RuleKind::TrustedParent), true},
      {"hash case matters", Rule("C:\\a.exe", "900150983cd24fb0d6963f7d28e17f72", RuleKind::TrustedProgram), false},
      {"empty hash never matches, not even a blank one",
       Rule(scratch_.PathOf("missing.exe"), "", RuleKind::TrustedProgram), false},
  };
  // Bans match on path, ignoring case and surrounding spaces. Trust rules match on the exact hash,
  // and only against rules of the same kind. An empty query hash matches nothing.
  for (const auto& c : cases) EXPECT_EQ(store_.FindRule(c.Query), c.Found) << c.Label;
}

TEST_F(RuleStoreTest, TrustFollowsTheFileContents) {
  scratch_.Write("app.exe", "program bytes");
  scratch_.Write("copy.exe", "program bytes");
  ASSERT_TRUE(store_.AppendRule(Rule(scratch_.PathOf("app.exe"), "", RuleKind::TrustedProgram)));  // hashed on append
  // Each query carries the hash GetFileMd5 takes of the file's current contents, so a match
  // depends on those contents and not on the path.
  auto query = [&](const char* name) {
    return Rule(scratch_.PathOf(name), GetFileMd5(scratch_.Files(), scratch_.PathOf(name)), RuleKind::TrustedProgram);
  };
  EXPECT_TRUE(store_.FindRule(query("app.exe")));
  EXPECT_TRUE(store_.FindRule(query("copy.exe")));
  // New contents give a new hash, so the same path is no longer trusted.
  scratch_.Write("app.exe", "program bytes, patched");
  EXPECT_FALSE(store_.FindRule(query("app.exe")));
}

TEST_F(RuleStoreTest, LookupsOpenNothingAndTheRefreshReadsInLargeBlocks) {
  // Operation and read-call counts exist only on the fake, so on a real file system the test is
  // skipped.
  if (scratch_.Fake() == nullptr) GTEST_SKIP() << "operations are counted on the fake";
  scratch_.Write("Trust.dat", NumberedRange(1, 2000));
  CountOperations();
  const std::size_t before = scratch_.Fake()->ReadCalls;
  // 2000 records are 592000 bytes, and at most two read calls for them rules out reading record by
  // record.
  EXPECT_TRUE(store_.RefreshIfChanged());
  EXPECT_EQ(Count(FileOperation::Open), 1);
  EXPECT_LE(scratch_.Fake()->ReadCalls - before, 2u);  // 2000 records

  // Counters are reset so that only the lookups below are measured. Every counter must stay at
  // zero, which shows FindRule answering from memory.
  std::fill(std::begin(counts_), std::end(counts_), 0);
  EXPECT_TRUE(store_.FindRule(Rule("", "000000000000000000000000000007D0", RuleKind::TrustedProgram)));  // the last
  EXPECT_FALSE(store_.FindRule(Rule("", "000000000000000000000000000007D1", RuleKind::TrustedProgram)));
  // A trust rule's path is not a ban, so the path of record 1 asked as a ban finds nothing.
  EXPECT_FALSE(store_.FindRule(Rule("C:\\r1.exe", "", RuleKind::BannedProgram)));
  EXPECT_TRUE(std::all_of(std::begin(counts_), std::end(counts_), [](int n) { return n == 0; }))
      << "no file operation at all";
}

TEST_F(RuleStoreTest, LookupsFollowEveryWriteThroughTheStore) {
  const std::string hashA = "900150983CD24FB0D6963F7D28E17F72";
  const RuleRecord ban = Rule("C:\\Tools\\App.exe", "", RuleKind::BannedProgram);
  const RuleRecord program = Rule("C:\\a.exe", hashA, RuleKind::TrustedProgram);
  const RuleRecord banQuery = Rule(" c:\\TOOLS\\app.exe ", "", RuleKind::BannedProgram);
  const RuleRecord programQuery = Rule("D:\\copy.exe", hashA, RuleKind::TrustedProgram);
  // One after the other: the file holds ban, program, program after the appends.
  struct Step {
    const char* Label;
    // Returns true when the step went as intended. The step for a missing record negates
    // DeleteTrust's false.
    std::function<bool()> Write;
    bool BanFound;
    bool ProgramFound;
  } steps[] = {
      {"a ban appended", [&] { return store_.AppendRule(ban); }, true, false},
      {"a trust rule appended", [&] { return store_.AppendRule(program); }, true, true},
      {"the same rule again", [&] { return store_.AppendRule(program); }, true, true},
      {"one of two equal rules deleted", [&] { return store_.DeleteTrust(2); }, true, true},
      {"the other deleted", [&] { return store_.DeleteTrust(2); }, true, false},
      {"a record that is not there", [&] { return !store_.DeleteTrust(2); }, true, false},
      {"the ban deleted", [&] { return store_.DeleteTrust(1); }, false, false},
  };
  // Steps run in order on one file. DeleteTrust(2) first removes one of the two equal trust rules,
  // so the hash still matches until the second copy is gone. Lookups are checked right after each
  // write and again after a reread, so the in-memory rules must agree with a fresh read of the
  // file.
  for (const auto& s : steps) {
    ASSERT_TRUE(s.Write()) << s.Label;
    EXPECT_EQ(store_.FindRule(banQuery), s.BanFound) << s.Label;
    EXPECT_EQ(store_.FindRule(programQuery), s.ProgramFound) << s.Label;
    // The file read afresh says the same.
    (void)store_.RefreshIfChanged();
    EXPECT_EQ(store_.FindRule(banQuery), s.BanFound) << s.Label << ", read again";
    EXPECT_EQ(store_.FindRule(programQuery), s.ProgramFound) << s.Label << ", read again";
  }
  // Three appends and three successful deletes leave Trust.dat empty.
  EXPECT_EQ(TrustBytes(), "");
}

TEST_F(RuleStoreTest, AChangeBehindTheStoresBackIsSeenAfterTheRefresh) {
  const RuleRecord first = Rule("C:\\r1.exe", "00000000000000000000000000000001", RuleKind::TrustedProgram);
  const RuleRecord second = Rule("C:\\r2.exe", "00000000000000000000000000000002", RuleKind::TrustedProgram);
  const RuleRecord ban = Rule("C:\\x.exe", "", RuleKind::BannedProgram);
  ASSERT_TRUE(store_.AppendRule(first));
  ASSERT_TRUE(store_.RefreshIfChanged());  // read again after the store's own write
  EXPECT_FALSE(store_.RefreshIfChanged()) << "unchanged: not read again";

  struct Case {
    const char* Label;
    std::function<void()> Change;
    std::vector<RuleRecord> Found, Missing;
    // Set for the case that puts the last-write time back, which only the fake can do.
    bool OnlyOnTheFake = false;
  } cases[] = {
      {"a rule appended by another program",
       [&] { scratch_.Write("Trust.dat", Numbered(1) + Numbered(2)); },
       {first, second},
       {}},
      {"rewritten in place with its size and last-write time kept",
       [&] {
         platform::FileIdentity before;
         // Takes the file's identity, including LastWriteTime, before the rewrite, so that time
         // can be restored and only the contents differ.
         ASSERT_TRUE(scratch_.Files()
                         .Open(store_.TrustPath(), platform::FileAccess::Read, platform::FileCreation::OpenExisting)
                         ->Identify(before));
         // Two records, so the size stays as before, with the first now a ban in place of rule 1.
         scratch_.Write("Trust.dat", test::RuleRecordBytesOf(ban) + Numbered(2));
         scratch_.Fake()->SetLastWriteTime(store_.TrustPath(), before.LastWriteTime);
       },
       {ban, second},
       {first},
       true},
      {"emptied by the user", [&] { scratch_.Write("Trust.dat", ""); }, {}, {first, second, ban}},
      {"garbage with a torn record at its end",
       [&] { scratch_.Write("Trust.dat", std::string(kRuleRecordSize, '\xEE') + Numbered(1) + "torn"); },
       {first},
       {second, ban}},
  };
  // Cases run in order on the same store. Each refresh must report the change once, and the next
  // must report nothing new. In the last case a leading record of 0xEE bytes and a 4-byte torn
  // tail still leave rule 1 readable.
  for (const auto& c : cases) {
    // Every case rewrites the whole file, so skipping one does not disturb the rest.
    if (c.OnlyOnTheFake && scratch_.Fake() == nullptr) continue;
    c.Change();
    EXPECT_TRUE(store_.RefreshIfChanged()) << c.Label;
    for (const RuleRecord& rule : c.Found) EXPECT_TRUE(store_.FindRule(rule)) << c.Label << ": " << rule.Path.Read();
    for (const RuleRecord& rule : c.Missing) EXPECT_FALSE(store_.FindRule(rule)) << c.Label << ": " << rule.Path.Read();
    EXPECT_FALSE(store_.RefreshIfChanged()) << c.Label << ": read once";
  }
}

TEST_F(RuleStoreTest, AFileThatCannotBeReadLeavesTheRulesAsTheyWereUntilItCanBe) {
  if (scratch_.Fake() == nullptr) GTEST_SKIP() << "failures are made on the fake";
  const RuleRecord first = Rule("", "00000000000000000000000000000001", RuleKind::TrustedProgram);
  const RuleRecord second = Rule("", "00000000000000000000000000000002", RuleKind::TrustedProgram);
  // At start: nothing is trusted, and the first refresh that can read the file reads it.
  scratch_.Write("Trust.dat", Numbered(1));
  // With every open failing from the start, the new store trusts nothing and its refresh reports
  // false.
  scratch_.Fake()->FailWhen = [](FileOperation op, const std::string&) { return op == FileOperation::Open; };
  RuleStore unreadable(scratch_.Files(), store_.TrustPath());
  EXPECT_FALSE(unreadable.FindRule(first));
  EXPECT_FALSE(unreadable.RefreshIfChanged());
  scratch_.Fake()->FailWhen = nullptr;
  // Once opens succeed, this refresh reads the file even though it has not changed since the store
  // was built.
  EXPECT_TRUE(unreadable.RefreshIfChanged());
  EXPECT_TRUE(unreadable.FindRule(first));

  // Later: a failed refresh keeps what was read, and the next one tries again.
  scratch_.Write("Trust.dat", Numbered(2));
  // A failed open and a failed read each leave the earlier rules in force. Neither marks the file
  // as read, so the refresh after the failures are cleared picks up rule 2.
  for (const FileOperation failing : {FileOperation::Open, FileOperation::Read}) {
    scratch_.Fake()->FailWhen = [failing](FileOperation op, const std::string&) { return op == failing; };
    EXPECT_FALSE(unreadable.RefreshIfChanged());
    EXPECT_TRUE(unreadable.FindRule(first));
    EXPECT_FALSE(unreadable.FindRule(second));
  }
  scratch_.Fake()->FailWhen = nullptr;
  EXPECT_TRUE(unreadable.RefreshIfChanged());
  EXPECT_FALSE(unreadable.FindRule(first));
  EXPECT_TRUE(unreadable.FindRule(second));

  // Without the file's identity nothing tells it unchanged: every refresh reads it.
  scratch_.Fake()->IdentifyFails = true;
  EXPECT_TRUE(unreadable.RefreshIfChanged());
  EXPECT_TRUE(unreadable.RefreshIfChanged());
  scratch_.Fake()->IdentifyFails = false;
}

// Each case blocks a window-thread operation in its open of Trust.dat and checks that FindRule, on
// another thread, returns anyway and sees the rules as they were before that operation.
TEST_F(RuleStoreTest, ALookupIsAnsweredWhileTheWindowThreadWaitsOnABlockedTrustDat) {
  if (scratch_.Fake() == nullptr) GTEST_SKIP() << "opens are blocked on the fake";
  platform::fake::FakeFileSystem& fake = *scratch_.Fake();
  const RuleRecord kept = Rule("C:\\kept.exe", "00000000000000000000000000000001", RuleKind::TrustedProgram);
  const RuleRecord added = Rule("C:\\added.exe", "00000000000000000000000000000002", RuleKind::TrustedProgram);
  const RuleRecord banned = Rule(" C:\\Tools\\App.exe", "", RuleKind::BannedProgram);
  ASSERT_TRUE(store_.AppendRule(kept));
  // The ban is stored in lower case, while its query has capitals and a leading space, so the
  // lookup during a block also goes through that matching.
  ASSERT_TRUE(store_.AppendRule(Rule("c:\\tools\\app.exe", "", RuleKind::BannedProgram)));

  struct Case {
    const char* Label;
    std::function<void()> WindowThread;  // blocks in the open of Trust.dat
    bool AddedFound;                     // before the blocked operation
  } cases[] = {
      {"an append", [&] { EXPECT_TRUE(store_.AppendRule(added)); }, false},
      {"a refresh", [&] { EXPECT_TRUE(store_.RefreshIfChanged()); }, true},
      {"a delete", [&] { EXPECT_TRUE(store_.DeleteTrust(3)); }, true},
  };
  // Cases run in order. The blocked append has not yet stored added, while the later refresh and
  // the delete of record 3 (added) still see it during their block.
  for (const auto& c : cases) {
    fake.BlockOpens(store_.TrustPath());
    std::thread window(c.WindowThread);
    // Waits until the window thread sits inside the blocked open, so the lookups below overlap the
    // operation.
    const bool blocked = fake.WaitForBlockedOpen(store_.TrustPath(), std::chrono::seconds(20));
    // The watch's lookups, on a thread of their own: were they to wait for the
    // blocked operation, they would not come back until the block is lifted.
    bool keptFound = false, addedFound = true, bannedFound = false;
    // addedFound starts true, so lookups that never ran could not pass the append case.
    auto lookups = std::async(std::launch::async, [&] {
      keptFound = store_.FindRule(kept);
      addedFound = store_.FindRule(added);
      bannedFound = store_.FindRule(banned);
    });
    const bool answered = lookups.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    // Unblocked and joined before any ASSERT can return, since a std::thread still joinable when
    // destroyed ends the process.
    fake.UnblockOpens(store_.TrustPath());
    window.join();
    lookups.wait();
    ASSERT_TRUE(blocked) << c.Label << ": the operation never opened Trust.dat";
    ASSERT_TRUE(answered) << c.Label << ": the lookup waited for the blocked file";
    EXPECT_TRUE(keptFound) << c.Label;
    EXPECT_TRUE(bannedFound) << c.Label;
    EXPECT_EQ(addedFound, c.AddedFound) << c.Label << ": the rules as they were before the blocked operation";
  }
  EXPECT_TRUE(store_.FindRule(kept));
  EXPECT_FALSE(store_.FindRule(added));  // appended, then deleted
}

// Indices 0 and 601 are out of range for 600 records and change nothing. Later records move up 256
// at a time, so deleting record 1 moves 599 of them in three writes.
TEST_F(RuleStoreTest, DeleteMovesLaterRecordsUpInChunksOf256) {
  struct Case {
    int Index;
    bool Removed;
    std::string Remaining;
    int Moves;  // chunk writes, counted on the fake
  } cases[] = {
      {1, true, NumberedRange(2, 600), 3},  // 256, 256 and 87 records
      {400, true, NumberedRange(1, 399) + NumberedRange(401, 600), 1},
      {600, true, NumberedRange(1, 599), 0},  // the last: only cut off
      {0, false, NumberedRange(1, 600), 0},
      {601, false, NumberedRange(1, 600), 0},
  };
  for (const auto& c : cases) {
    scratch_.Write("Trust.dat", NumberedRange(1, 600));
    // The file starts read-only each time and must still be read-only afterwards.
    scratch_.SetReadOnly("Trust.dat", true);
    if (scratch_.Fake()) {
      std::fill(std::begin(counts_), std::end(counts_), 0);
      CountOperations();
    }
    EXPECT_EQ(store_.DeleteTrust(c.Index), c.Removed) << c.Index;
    if (scratch_.Fake()) {
      EXPECT_EQ(Count(FileOperation::Write), c.Moves) << c.Index;
      // Clearing FailWhen stops the counting before TrustBytes reads the file.
      scratch_.Fake()->FailWhen = nullptr;
    }
    // With EXPECT_TRUE, a mismatch does not print two 177600-byte strings.
    EXPECT_TRUE(TrustBytes() == c.Remaining) << c.Index;
    EXPECT_TRUE(scratch_.IsReadOnly("Trust.dat")) << c.Index;
  }
}

TEST_F(RuleStoreTest, FailedDeleteLeavesTheFileAsItWas) {
  if (scratch_.Fake() == nullptr) GTEST_SKIP() << "failures are made on the fake";
  struct Case {
    const char* Label;
    FileOperation Failing;
    int FailAt;
  } cases[] = {
      {"the cut", FileOperation::Resize, 1},
      {"moving the first chunk", FileOperation::Write, 1},
      {"moving the second chunk", FileOperation::Write, 2},
      {"reading the third chunk", FileOperation::Read, 4},  // after the kept record and two chunks
      {"opening the file", FileOperation::Open, 1},
  };
  // Each case fails one operation while record 1 is deleted. Wherever the failure falls, the file
  // must end with all 600 records in order and still read-only.
  for (const auto& c : cases) {
    scratch_.Write("Trust.dat", NumberedRange(1, 600));
    scratch_.SetReadOnly("Trust.dat", true);
    std::fill(std::begin(counts_), std::end(counts_), 0);
    // failAt counts from 1 within the chosen kind. Write 2, for example, fails the second chunk
    // move after the first has already been written.
    CountOperations(c.Failing, c.FailAt);
    EXPECT_FALSE(store_.DeleteTrust(1)) << c.Label;
    scratch_.Fake()->FailWhen = nullptr;
    EXPECT_TRUE(TrustBytes() == NumberedRange(1, 600)) << c.Label << ": no rule lost, none twice";
    EXPECT_TRUE(scratch_.IsReadOnly("Trust.dat")) << c.Label;
  }
}

// A failed first write in the append returns false, leaving the one existing record and the
// read-only flag as they were.
TEST_F(RuleStoreTest, FailedAppendIsReportedAndLeavesTheFileReadOnly) {
  if (scratch_.Fake() == nullptr) GTEST_SKIP() << "failures are made on the fake";
  scratch_.Write("Trust.dat", NumberedRange(1, 1));
  scratch_.SetReadOnly("Trust.dat", true);
  CountOperations(FileOperation::Write, 1);
  EXPECT_FALSE(store_.AppendRule(Rule("C:\\x.exe", "", RuleKind::BannedProgram)));
  scratch_.Fake()->FailWhen = nullptr;
  EXPECT_EQ(TrustBytes(), NumberedRange(1, 1));
  EXPECT_TRUE(scratch_.IsReadOnly("Trust.dat"));
}

}  // namespace
}  // namespace kavelin

namespace kavelin {
namespace {

// Trust.dat's rules and Group Policy's side by side, and Trust.dat's out of
// force while the policy ignores local rules.
TEST_F(RuleStoreTest, PolicyRulesCountBesideTrustFileUnlessLocalOnesAreIgnored) {
  // 32-character hashes, the width of the record's hash field.
  const std::string localMd5(32, 'A');
  const std::string policyMd5(32, 'B');
  ASSERT_TRUE(store_.AppendRule(Rule("C:\\local.exe", localMd5, RuleKind::TrustedProgram)));
  ASSERT_TRUE(store_.AppendRule(Rule("C:\\localban.exe", "", RuleKind::BannedProgram)));

  for (const bool ignored : {false, true}) {
    SCOPED_TRACE(ignored ? "local rules ignored" : "local rules count");
    Policy policy;
    policy.LocalRulesIgnored = ignored;
    // A machine-scope trust rule carrying the 32-character hash and a 64-character second value. A
    // query must match both, as the query with the D value shows.
    policy.Rules.push_back({RuleKind::TrustedProgram, PolicyScope::Machine, "P", policyMd5, std::string(64, 'C'), ""});
    // A user-scope ban given by path only, matched without regard to case like Trust.dat's bans.
    policy.Rules.push_back({RuleKind::BannedProgram, PolicyScope::User, "Ban", "", "", "C:\\Games\\游戏.exe"});
    // The policy counts from the next lookup on, without any refresh of Trust.dat.
    store_.SetPolicy(std::make_shared<const Policy>(policy));

    EXPECT_TRUE(store_.Vouches(RuleKind::TrustedProgram, "C:\\x.exe", {policyMd5, std::string(64, 'C')}));
    EXPECT_FALSE(store_.Vouches(RuleKind::TrustedProgram, "C:\\x.exe", {policyMd5, std::string(64, 'D')}));
    EXPECT_TRUE(store_.FindRule(Rule("c:\\games\\游戏.exe", "", RuleKind::BannedProgram)));
    // Trust.dat's rules count only while the policy does not ignore local rules, while the
    // policy's own rules count either way.
    EXPECT_EQ(store_.Vouches(RuleKind::TrustedProgram, "C:\\local.exe", {localMd5, std::string(64, 'E')}), !ignored);
    EXPECT_EQ(store_.FindRule(Rule("C:\\localban.exe", "", RuleKind::BannedProgram)), !ignored);
  }
  // The policy withdrawn: its rules go at once, Trust.dat's stay.
  store_.SetPolicy(std::make_shared<const Policy>());
  EXPECT_FALSE(store_.Vouches(RuleKind::TrustedProgram, "C:\\x.exe", {policyMd5, std::string(64, 'C')}));
  EXPECT_TRUE(store_.Vouches(RuleKind::TrustedProgram, "C:\\local.exe", {localMd5, std::string(64, 'E')}));
}

}  // namespace
}  // namespace kavelin
