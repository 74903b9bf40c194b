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

// Two distinct 32-digit hex hashes. kNew stands for the hash of the file now found at the rule's
// path, kOld for what the rule recorded.
constexpr const char* kOld = "0123456789ABCDEF0123456789ABCDEF";
constexpr const char* kNew = "FEDCBA9876543210FEDCBA9876543210";
// Two distinct 64-character keys, so "same key" and "other key" can be told apart.
const std::string kKeyA(64, 'A');
const std::string kKeyB(64, 'B');

// Unlike the helper in the SHA-256 book test, a ban gets no hash here, even when one is passed.
RuleRecord Rule(const std::string& path, const std::string& hash, RuleKind kind) {
  RuleRecord rule;
  rule.Path.Assign(path);
  if (kind != RuleKind::BannedProgram) rule.Hash.Assign(hash);
  rule.Kind = static_cast<std::int32_t>(kind);
  return rule;
}

// FindReplacedTrust returns the record number, counted from 1, of a program rule whose path
// matches and whose hash differs from the new one. The rule's path matches with other letter case
// and outer spaces. The same hash, another path, a parent rule or a ban give nothing.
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
    // Only the record number is compared; nullopt means no update was found.
    EXPECT_EQ(found ? std::optional(found->RecordNumber) : std::nullopt, c.Record) << c.What;
  }
  // An empty hash means the file could not be hashed, and it never counts as an update.
  EXPECT_FALSE(FindReplacedTrust({Rule("C:\\A\\Tool.exe", kOld, RuleKind::TrustedProgram)}, "C:\\A\\Tool.exe", ""))
      << "a file that could not be hashed is no update";
  // The system names these other files than Tool.exe: another program's file
  // there is no update of the trusted one.
  for (const char* other : {"C:\\A\\Tool.exe ", "C:\\A\\Tool.exe.", " C:\\A\\Tool.exe", "C:\\A\\Tool.exe::$DATA"}) {
    // Space and case tolerance applies only to the rule's path. The path given is taken exactly,
    // so a trailing space or dot, a leading space or a stream suffix does not match.
    EXPECT_FALSE(FindReplacedTrust({Rule("C:\\A\\Tool.exe", kOld, RuleKind::TrustedProgram)}, other, kNew)) << other;
  }
}

TEST(TrustedUpdateTest, TheSignerIsTheSameOnlyForAValidSignatureByTheKeptKey) {
  using platform::SignatureState;
  // Builds a signature from state, name and key; the two middle fields are held fixed for every
  // case.
  const auto now = [](SignatureState state, std::string name, std::string key) {
    return std::optional(platform::Signature{state, std::move(name), false, 0, std::move(key)});
  };
  // base is the note with no signer suffix; each case either adds one suffix or leaves it bare.
  const std::string base = kTrustedFileChanged;
  struct Case {
    const char* What;
    std::optional<KeptSigner> Before;
    std::optional<platform::Signature> Now;
    std::string Note;
  };
  // "Same signer" needs a valid signature now, and kept and new keys that are equal and non-empty;
  // the names are not compared. A valid signature with another key adds "different" and the kept
  // name. Unsigned now after a kept signer adds "was signed, now unsigned", even when the kept
  // record has no key. Altered adds "signature now invalid". An empty kept or new key, no kept
  // signer, or no signature read now leave the base alone.
  const Case cases[] = {
      {"same key, same name", KeptSigner{"Contoso", kKeyA}, now(SignatureState::Valid, "Contoso", kKeyA),
       base + ", 签名者与以前相同"},
      {"same key, other name", KeptSigner{"Contoso", kKeyA}, now(SignatureState::Valid, "Contoso Ltd", kKeyA),
       base + ", 签名者与以前相同"},
      {"same name, other key", KeptSigner{"Contoso", kKeyA}, now(SignatureState::Valid, "Contoso", kKeyB),
       base + ", 签名者与以前不同 (以前: Contoso)"},
      {"other name, other key", KeptSigner{"Contoso", kKeyA}, now(SignatureState::Valid, "Fabrikam", kKeyB),
       base + ", 签名者与以前不同 (以前: Contoso)"},
      {"unsigned replacing signed", KeptSigner{"Contoso", kKeyA}, now(SignatureState::NotSigned, "", ""),
       base + ", 以前有签名, 现在没有签名"},
      {"unsigned replacing signed, kept without a key", KeptSigner{"Contoso", ""},
       now(SignatureState::NotSigned, "", ""), base + ", 以前有签名, 现在没有签名"},
      {"the same key, but the file was altered", KeptSigner{"Contoso", kKeyA},
       now(SignatureState::Altered, "Contoso", kKeyA), base + ", 以前有签名, 现在签名无效"},
      {"a record kept without a key: unknown, never the same", KeptSigner{"Contoso", ""},
       now(SignatureState::Valid, "Contoso", kKeyA), base},
      {"the new key could not be read", KeptSigner{"Contoso", kKeyA}, now(SignatureState::Valid, "Contoso", ""), base},
      {"the trusted file had no valid signature", std::nullopt, now(SignatureState::NotSigned, "", ""), base},
      {"not checked yet, or unreadable", KeptSigner{"Contoso", kKeyA}, std::nullopt, base},
  };
  for (const auto& c : cases) EXPECT_EQ(UpdateNote(c.Before, c.Now), c.Note) << c.What;
}

// ReplaceHash changes record n only while it still equals the record shown. It fails for another
// rule, for a number past the end, and on a second try once the first has changed the record.
TEST(TrustedUpdateTest, ReplacingTheHashKeepsEveryRecordAndItsNumber) {
  platform::fake::FakeFileSystem files;
  // The store starts with no Trust.dat; the first AppendRule creates it.
  RuleStore store(files, "C:\\K\\Trust.dat");
  const RuleRecord tool = Rule("C:\\A\\Tool.exe", kOld, RuleKind::TrustedProgram);
  ASSERT_TRUE(store.AppendRule(Rule("C:\\First.exe", kNew, RuleKind::TrustedParent)));
  ASSERT_TRUE(store.AppendRule(tool));
  ASSERT_TRUE(store.AppendRule(Rule("C:\\Last.exe", "", RuleKind::BannedProgram)));

  EXPECT_FALSE(store.ReplaceHash(1, tool, {kNew, {}})) << "record 1 is another rule";
  EXPECT_FALSE(store.ReplaceHash(4, tool, {kNew, {}})) << "there is no record 4";
  // The new hashes are the MD5 kNew and an empty SHA-256.
  ASSERT_TRUE(store.ReplaceHash(2, tool, {kNew, {}}));

  // Decoding the file shows all three records, still in their places.
  const auto rules = test::RuleRecordsIn(files.Contents("C:\\K\\Trust.dat"));
  ASSERT_EQ(rules.size(), 3u);
  // rules[1] is record 2; only its hash changed.
  EXPECT_EQ(rules[1], Rule("C:\\A\\Tool.exe", kNew, RuleKind::TrustedProgram));
  EXPECT_EQ(rules[2].Path.Read(), "C:\\Last.exe");
  std::uint32_t attributes = 0;
  ASSERT_TRUE(files.GetAttributes("C:\\K\\Trust.dat", attributes));
  // The rewritten Trust.dat carries the read-only attribute.
  EXPECT_EQ(attributes & platform::kAttributeReadOnly, platform::kAttributeReadOnly);
  // With an empty path, the lookup finds the new hash and no longer the old one.
  EXPECT_TRUE(store.FindRule(Rule("", kNew, RuleKind::TrustedProgram)));
  EXPECT_FALSE(store.FindRule(Rule("", kOld, RuleKind::TrustedProgram))) << "the old file no longer vouches";
  EXPECT_FALSE(store.ReplaceHash(2, tool, {kNew, {}})) << "changed already: the record is not what was shown";
}

// A signer line is a 32-digit hex hash, a tab, a non-empty name, then optionally a tab and a
// 64-digit hex key, ended by CRLF. A key in lower case is stored in upper case, while the
// lowercase hash b stays as written. A later line replaces the whole entry, so its missing key
// clears the earlier one. A last line without CRLF is dropped.
TEST(SignerBookTest, ReadsWholeWellFormedLinesOnly) {
  const std::string a(32, 'A');
  const std::string b(32, 'b');
  const std::string lowerKey(64, 'c');
  struct Case {
    const char* What;
    std::string Text;
    Signers Expected;
  };
  // In the garbage case these are skipped: a short or non-hex hash, an empty name, a tab inside
  // the name, a short or empty key, a key with no name, and four fields. Only the last well-formed
  // line is kept.
  const Case cases[] = {
      {"two lines",
       a + "\tContoso Ltd\t" + kKeyA + "\r\n" + b + "\t微软\t" + kKeyB + "\r\n",
       {{a, {"Contoso Ltd", kKeyA}}, {b, {"微软", kKeyB}}}},
      {"a line from before keys were kept", a + "\tContoso Ltd\r\n", {{a, {"Contoso Ltd", ""}}}},
      {"a key in lower case", a + "\tContoso\t" + lowerKey + "\r\n", {{a, {"Contoso", std::string(64, 'C')}}}},
      {"a later line replaces", a + "\tOld\t" + kKeyA + "\r\n" + a + "\tNew\r\n", {{a, {"New", ""}}}},
      {"a last line cut short", a + "\tContoso\r\n" + b + "\tFab\t" + kKeyB.substr(0, 10), {{a, {"Contoso", ""}}}},
      {"garbage between",
       "garbage\r\n" + a.substr(1) + "\tShort hash\r\n" + std::string(32, 'G') + "\tNot hex\r\n" + a + "\t\r\n" + b +
           "\tTab\there\r\n" + b + "\tShort key\t" + kKeyA.substr(1) + "\r\n" + b + "\tEmpty key\t\r\n" + b + "\t\t" +
           kKeyA + "\r\n" + b + "\tThree\t" + kKeyA + "\t" + kKeyB + "\r\n" + a + "\tOK\r\n",
       {{a, {"OK", ""}}}},
      {"nothing", "", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseSigners(c.Text), c.Expected) << c.What;
  const Signers kept{{a, {"Contoso Ltd", kKeyA}}, {b, {"微软", ""}}};
  // The round trip keeps an entry without a key and a name outside ASCII.
  EXPECT_EQ(ParseSigners(FormatSigners(kept)), kept);
}

// The book file does not exist at first: lookups give nothing, and Put creates it.
TEST(SignerBookTest, KeepsReplacesAndForgetsBesideTrustDat) {
  platform::fake::FakeFileSystem files;
  SignerBook book(files, "C:\\K\\Signers.dat");
  EXPECT_EQ(book.SignerOf(kOld), std::nullopt);
  // Forgetting an unknown hash counts as success.
  EXPECT_TRUE(book.Forget(kOld)) << "nothing to forget";
  ASSERT_TRUE(book.Put(kOld, {"Contoso", kKeyA}));
  ASSERT_TRUE(book.Put(kNew, {"Fabrikam", ""}));
  ASSERT_TRUE(book.Put(kOld, {"Contoso Ltd", kKeyB}));
  EXPECT_EQ(book.SignerOf(kOld), (KeptSigner{"Contoso Ltd", kKeyB}));
  // Put refuses a malformed hash, a name with CR LF (which would break the line format) and a
  // malformed key.
  EXPECT_FALSE(book.Put("not a hash", {"X", ""}));
  EXPECT_FALSE(book.Put(kOld, {"two\r\nlines", ""}));
  EXPECT_FALSE(book.Put(kOld, {"Contoso", "not a key"}));
  // Forget removes only that hash; kNew's entry stays.
  EXPECT_TRUE(book.Forget(kOld));
  EXPECT_EQ(book.SignerOf(kOld), std::nullopt);
  EXPECT_EQ(book.SignerOf(kNew), (KeptSigner{"Fabrikam", ""}));
}

}  // namespace
}  // namespace kavelin
