// A trusted program replaced at its place: found, told, and trusted again in
// its one record; and the book of signers beside Trust.dat.
#include <gtest/gtest.h>

#include "platform/fake/fake_file_system.h"
#include "rules/rule_store.h"
#include "rules/signer_book.h"
#include "rules/trusted_update.h"
#include "support/record_files.h"

namespace kavelin {
namespace {

constexpr const char* kOld = "0123456789ABCDEF0123456789ABCDEF";
constexpr const char* kNew = "FEDCBA9876543210FEDCBA9876543210";

RuleRecord Rule(const std::string& path, const std::string& hash, RuleKind kind) {
  RuleRecord rule;
  rule.Path.Assign(path);
  if (kind != RuleKind::BannedProgram) rule.Hash.Assign(hash);
  rule.Kind = static_cast<std::int32_t>(kind);
  return rule;
}

TEST(TrustedUpdateTest, OnlyATrustedProgramOfTheSamePathWithAnotherHashIsAnUpdate) {
  struct Case {
    const char* What;
    std::vector<RuleRecord> Rules;
    std::optional<std::int32_t> Record;
  };
  const Case cases[] = {
      {"same path, other hash", {Rule("C:\\A\\Tool.exe", kOld, RuleKind::TrustedProgram)}, 1},
      {"the path in other case and spaces", {Rule(" c:\\a\\TOOL.EXE ", kOld, RuleKind::TrustedProgram)}, 1},
      {"the second record",
       {Rule("C:\\B.exe", kOld, RuleKind::TrustedProgram), Rule("C:\\A\\Tool.exe", kOld, RuleKind::TrustedProgram)},
       2},
      {"same hash: trusted as before", {Rule("C:\\A\\Tool.exe", kNew, RuleKind::TrustedProgram)}, std::nullopt},
      {"other path, same hash", {Rule("C:\\Other.exe", kNew, RuleKind::TrustedProgram)}, std::nullopt},
      {"a parent rule", {Rule("C:\\A\\Tool.exe", kOld, RuleKind::TrustedParent)}, std::nullopt},
      {"a ban", {Rule("C:\\A\\Tool.exe", "", RuleKind::BannedProgram)}, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto found = FindReplacedTrust(c.Rules, "C:\\A\\Tool.exe", kNew);
    EXPECT_EQ(found ? std::optional(found->RecordNumber) : std::nullopt, c.Record) << c.What;
  }
  EXPECT_FALSE(FindReplacedTrust({Rule("C:\\A\\Tool.exe", kOld, RuleKind::TrustedProgram)}, "C:\\A\\Tool.exe", ""))
      << "a file that could not be hashed is no update";
  // The system names these other files than Tool.exe: another program's file
  // there is no update of the trusted one.
  for (const char* other : {"C:\\A\\Tool.exe ", "C:\\A\\Tool.exe.", " C:\\A\\Tool.exe", "C:\\A\\Tool.exe::$DATA"}) {
    EXPECT_FALSE(FindReplacedTrust({Rule("C:\\A\\Tool.exe", kOld, RuleKind::TrustedProgram)}, other, kNew)) << other;
  }
}

TEST(TrustedUpdateTest, TheNoteComparesTheSignersWhereBothAreKnown) {
  const std::string base = kTrustedFileChanged;
  EXPECT_EQ(UpdateNote(std::nullopt, std::nullopt), base);
  EXPECT_EQ(UpdateNote("Contoso", std::nullopt), base);
  EXPECT_EQ(UpdateNote(std::nullopt, "Contoso"), base);
  EXPECT_EQ(UpdateNote("Contoso", "Contoso"), base + ", 签名者与以前相同");
  EXPECT_EQ(UpdateNote("Contoso", "Fabrikam"), base + ", 签名者与以前不同 (以前: Contoso)");
}

TEST(TrustedUpdateTest, ReplacingTheHashKeepsEveryRecordAndItsNumber) {
  platform::fake::FakeFileSystem files;
  RuleStore store(files, "C:\\K\\Trust.dat");
  const RuleRecord tool = Rule("C:\\A\\Tool.exe", kOld, RuleKind::TrustedProgram);
  ASSERT_TRUE(store.AppendRule(Rule("C:\\First.exe", kNew, RuleKind::TrustedParent)));
  ASSERT_TRUE(store.AppendRule(tool));
  ASSERT_TRUE(store.AppendRule(Rule("C:\\Last.exe", "", RuleKind::BannedProgram)));

  EXPECT_FALSE(store.ReplaceHash(1, tool, {kNew, {}})) << "record 1 is another rule";
  EXPECT_FALSE(store.ReplaceHash(4, tool, {kNew, {}})) << "there is no record 4";
  ASSERT_TRUE(store.ReplaceHash(2, tool, {kNew, {}}));

  const auto rules = test::RuleRecordsIn(files.Contents("C:\\K\\Trust.dat"));
  ASSERT_EQ(rules.size(), 3u);
  EXPECT_EQ(rules[1], Rule("C:\\A\\Tool.exe", kNew, RuleKind::TrustedProgram));
  EXPECT_EQ(rules[2].Path.Read(), "C:\\Last.exe");
  std::uint32_t attributes = 0;
  ASSERT_TRUE(files.GetAttributes("C:\\K\\Trust.dat", attributes));
  EXPECT_EQ(attributes & platform::kAttributeReadOnly, platform::kAttributeReadOnly);
  EXPECT_TRUE(store.FindRule(Rule("", kNew, RuleKind::TrustedProgram)));
  EXPECT_FALSE(store.FindRule(Rule("", kOld, RuleKind::TrustedProgram))) << "the old file no longer vouches";
  EXPECT_FALSE(store.ReplaceHash(2, tool, {kNew, {}})) << "changed already: the record is not what was shown";
}

TEST(SignerBookTest, ReadsWholeWellFormedLinesOnly) {
  const std::string a(32, 'A');
  const std::string b(32, 'b');
  struct Case {
    const char* What;
    std::string Text;
    Signers Expected;
  };
  const Case cases[] = {
      {"two lines", a + "\tContoso Ltd\r\n" + b + "\t微软\r\n", {{a, "Contoso Ltd"}, {b, "微软"}}},
      {"a later line replaces", a + "\tOld\r\n" + a + "\tNew\r\n", {{a, "New"}}},
      {"a last line cut short", a + "\tContoso\r\n" + b + "\tFab", {{a, "Contoso"}}},
      {"garbage between",
       "garbage\r\n" + a.substr(1) + "\tShort hash\r\n" + std::string(32, 'G') + "\tNot hex\r\n" + a + "\t\r\n" + b +
           "\tTab\there\r\n" + a + "\tOK\r\n",
       {{a, "OK"}}},
      {"nothing", "", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseSigners(c.Text), c.Expected) << c.What;
  EXPECT_EQ(ParseSigners(FormatSigners({{a, "Contoso Ltd"}, {b, "微软"}})), (Signers{{a, "Contoso Ltd"}, {b, "微软"}}));
}

TEST(SignerBookTest, KeepsReplacesAndForgetsBesideTrustDat) {
  platform::fake::FakeFileSystem files;
  SignerBook book(files, "C:\\K\\Signers.dat");
  EXPECT_EQ(book.SignerOf(kOld), std::nullopt);
  EXPECT_TRUE(book.Forget(kOld)) << "nothing to forget";
  ASSERT_TRUE(book.Put(kOld, "Contoso"));
  ASSERT_TRUE(book.Put(kNew, "Fabrikam"));
  ASSERT_TRUE(book.Put(kOld, "Contoso Ltd"));
  EXPECT_EQ(book.SignerOf(kOld), "Contoso Ltd");
  EXPECT_FALSE(book.Put("not a hash", "X"));
  EXPECT_FALSE(book.Put(kOld, "two\r\nlines"));
  EXPECT_TRUE(book.Forget(kOld));
  EXPECT_EQ(book.SignerOf(kOld), std::nullopt);
  EXPECT_EQ(book.SignerOf(kNew), "Fabrikam");
}

}  // namespace
}  // namespace kavelin
