#include "rules/rule_store.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <vector>

#include "common/file_exists.h"
#include "support/scratch_files.h"
#include "facts/file_facts.h"

namespace kavelin {
namespace {

using platform::fake::FileOperation;

RuleRecord Rule(const std::string& path, const std::string& hash, RuleKind kind) {
  RuleRecord rule;
  rule.Path.Assign(path);
  if (kind != RuleKind::BannedProgram) rule.Hash.Assign(hash);
  rule.Kind = static_cast<std::int32_t>(kind);
  return rule;
}

std::string Encoded(const RuleRecord& rule) {
  const RuleRecordBytes bytes = EncodeRuleRecord(rule);
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Rule number i of a numbered Trust.dat: distinct path and hash per number.
std::string Numbered(int i) {
  char hash[40];
  std::snprintf(hash, sizeof hash, "%032X", i);
  return Encoded(Rule("C:\\r" + std::to_string(i) + ".exe", hash, RuleKind::TrustedProgram));
}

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
    scratch_.Fake()->FailWhen = [this, failing, failAt](FileOperation op, const std::string&) {
      const int seen = ++counts_[static_cast<int>(op)];
      return op == failing && seen == failAt;
    };
  }
  int Count(FileOperation op) const { return counts_[static_cast<int>(op)]; }

  test::ScratchFiles scratch_;
  RuleStore store_{scratch_.Files(), scratch_.PathOf("Trust.dat")};
  int counts_[8] = {};
};

TEST_F(RuleStoreTest, WithoutTrustFile) {
  const RuleRecord ban = Rule("C:\\Tools\\App.exe", "", RuleKind::BannedProgram);
  EXPECT_FALSE(store_.DeleteTrust(1));
  EXPECT_FALSE(store_.FindRule(ban));
  ASSERT_TRUE(FileExists(scratch_.Files(), store_.TrustPath())) << "the lookup leaves an empty Trust.dat";
  EXPECT_EQ(TrustBytes(), "");

  EXPECT_TRUE(store_.AppendRule(ban));
  EXPECT_EQ(TrustBytes(), Encoded(ban));
  EXPECT_TRUE(scratch_.IsReadOnly("Trust.dat"));
}

TEST_F(RuleStoreTest, AppendGoesJustPastTheLastWholeRecord) {
  const std::string twoAndAPart = NumberedRange(1, 2) + "partial!";  // 600 bytes
  scratch_.Write("Trust.dat", twoAndAPart);
  const RuleRecord ban = Rule("C:\\x.exe", "", RuleKind::BannedProgram);
  EXPECT_TRUE(store_.AppendRule(ban));
  EXPECT_EQ(TrustBytes(), NumberedRange(1, 2) + Encoded(ban));  // record 3 at byte 592
}

TEST_F(RuleStoreTest, ReadOnlyFileIsReadAndWrittenAndStaysReadOnly) {
  scratch_.Write("Trust.dat", NumberedRange(1, 3));
  scratch_.SetReadOnly("Trust.dat", true);
  const RuleRecord third = Rule("", "00000000000000000000000000000003", RuleKind::TrustedProgram);
  EXPECT_TRUE(store_.FindRule(third));

  const RuleRecord ban = Rule("C:\\x.exe", "", RuleKind::BannedProgram);
  EXPECT_TRUE(store_.AppendRule(ban));
  EXPECT_TRUE(scratch_.IsReadOnly("Trust.dat"));
  EXPECT_TRUE(store_.DeleteTrust(1));
  EXPECT_TRUE(scratch_.IsReadOnly("Trust.dat"));
  EXPECT_EQ(TrustBytes(), NumberedRange(2, 3) + Encoded(ban));
}

TEST_F(RuleStoreTest, WhatMatchesWhat) {
  const std::string hashA = "900150983CD24FB0D6963F7D28E17F72";
  const std::string hashB = "0CC175B9C0F1B6A831C399E269772661";
  ASSERT_TRUE(store_.AppendRule(Rule("C:\\Tools\\App.exe", "", RuleKind::BannedProgram)));
  ASSERT_TRUE(store_.AppendRule(Rule("C:\\a.exe", hashA, RuleKind::TrustedProgram)));
  ASSERT_TRUE(store_.AppendRule(Rule("C:\\b.exe", hashB, RuleKind::TrustedParent)));
  // A trust rule for a file that cannot be read is stored with a blank hash.
  ASSERT_TRUE(store_.AppendRule(Rule(scratch_.PathOf("missing.exe"), "", RuleKind::TrustedProgram)));
  ASSERT_EQ(TrustBytes().substr(3 * kRuleRecordSize + 260, 32), std::string(32, ' '));

  struct Case {
    const char* label;
    RuleRecord query;
    bool found;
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
  for (const auto& c : cases) EXPECT_EQ(store_.FindRule(c.query), c.found) << c.label;
}

TEST_F(RuleStoreTest, TrustFollowsTheFileContents) {
  scratch_.Write("app.exe", "program bytes");
  scratch_.Write("copy.exe", "program bytes");
  ASSERT_TRUE(store_.AppendRule(Rule(scratch_.PathOf("app.exe"), "", RuleKind::TrustedProgram)));  // hashed on append
  auto query = [&](const char* name) {
    return Rule(scratch_.PathOf(name), GetFileMd5(scratch_.Files(), scratch_.PathOf(name)), RuleKind::TrustedProgram);
  };
  EXPECT_TRUE(store_.FindRule(query("app.exe")));
  EXPECT_TRUE(store_.FindRule(query("copy.exe")));
  scratch_.Write("app.exe", "program bytes, patched");
  EXPECT_FALSE(store_.FindRule(query("app.exe")));
}

TEST_F(RuleStoreTest, LookupReadsInLargeBlocks) {
  if (scratch_.Fake() == nullptr) GTEST_SKIP() << "reads are counted on the fake";
  scratch_.Write("Trust.dat", NumberedRange(1, 200));
  const std::size_t before = scratch_.Fake()->ReadCalls;
  EXPECT_TRUE(store_.FindRule(Rule("", "000000000000000000000000000000C8", RuleKind::TrustedProgram)));  // the last
  EXPECT_FALSE(store_.FindRule(Rule("", "000000000000000000000000000000C9", RuleKind::TrustedProgram)));
  EXPECT_LE(scratch_.Fake()->ReadCalls - before, 2u);
}

TEST_F(RuleStoreTest, DeleteMovesLaterRecordsUpInChunksOf256) {
  struct Case {
    int index;
    bool removed;
    std::string remaining;
    int moves;  // chunk writes, counted on the fake
  } cases[] = {
      {1, true, NumberedRange(2, 600), 3},  // 256, 256 and 87 records
      {400, true, NumberedRange(1, 399) + NumberedRange(401, 600), 1},
      {600, true, NumberedRange(1, 599), 0},  // the last: only cut off
      {0, false, NumberedRange(1, 600), 0},
      {601, false, NumberedRange(1, 600), 0},
  };
  for (const auto& c : cases) {
    scratch_.Write("Trust.dat", NumberedRange(1, 600));
    scratch_.SetReadOnly("Trust.dat", true);
    if (scratch_.Fake()) {
      std::fill(std::begin(counts_), std::end(counts_), 0);
      CountOperations();
    }
    EXPECT_EQ(store_.DeleteTrust(c.index), c.removed) << c.index;
    if (scratch_.Fake()) {
      EXPECT_EQ(Count(FileOperation::Write), c.moves) << c.index;
      scratch_.Fake()->FailWhen = nullptr;
    }
    EXPECT_TRUE(TrustBytes() == c.remaining) << c.index;
    EXPECT_TRUE(scratch_.IsReadOnly("Trust.dat")) << c.index;
  }
}

TEST_F(RuleStoreTest, FailedDeleteLeavesTheFileAsItWas) {
  if (scratch_.Fake() == nullptr) GTEST_SKIP() << "failures are made on the fake";
  struct Case {
    const char* label;
    FileOperation failing;
    int failAt;
  } cases[] = {
      {"the cut", FileOperation::Resize, 1},
      {"moving the first chunk", FileOperation::Write, 1},
      {"moving the second chunk", FileOperation::Write, 2},
      {"reading the third chunk", FileOperation::Read, 4},  // after the kept record and two chunks
      {"opening the file", FileOperation::Open, 1},
  };
  for (const auto& c : cases) {
    scratch_.Write("Trust.dat", NumberedRange(1, 600));
    scratch_.SetReadOnly("Trust.dat", true);
    std::fill(std::begin(counts_), std::end(counts_), 0);
    CountOperations(c.failing, c.failAt);
    EXPECT_FALSE(store_.DeleteTrust(1)) << c.label;
    scratch_.Fake()->FailWhen = nullptr;
    EXPECT_TRUE(TrustBytes() == NumberedRange(1, 600)) << c.label << ": no rule lost, none twice";
    EXPECT_TRUE(scratch_.IsReadOnly("Trust.dat")) << c.label;
  }
}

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
