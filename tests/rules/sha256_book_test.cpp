/*
 * Tests the book that keeps one SHA-256 beside each MD5 named by trust rules, in a text file next
 * to the trust file. ParseSha256s and FormatSha256s cover the line format. Sha256Book covers
 * reading the book, admitting a file's two digests, learning a SHA-256 the first time an MD5
 * without one is seen, and writing the book whole through Flush or Put. The last test shows
 * RuleStore keeping the book in step with Trust.dat as rules are appended, deleted or replaced
 * from outside. Load must succeed before Admit or Put can succeed, and a failed write leaves the
 * book file as it was.
 */
#include "rules/sha256_book.h"

#include <gtest/gtest.h>

#include "platform/fake/fake_file_system.h"
#include "rules/rule_store.h"
#include "support/colliding_pair.h"
#include "support/recorded_diagnostics.h"

namespace kavelin {
namespace {

using test::kTwinASha256;
using test::kTwinBSha256;
using test::kTwinsMd5;

// kBookPath is what Sha256PathBeside derives from kTrustPath (checked at the end of the first
// test): the same folder, another file name.
constexpr const char* kTrustPath = "C:\\K\\Trust.dat";
constexpr const char* kBookPath = "C:\\K\\Sha256.dat";
// Thirty-two and sixty-four characters are the lengths of MD5 and SHA-256 in hex digits. Repeated
// digits keep these apart from the twins' digests.
const std::string kOtherMd5(32, '1');
const std::string kOtherSha256(64, '2');

// One book line is MD5, a tab, SHA-256 and CRLF. Every expected book content below is built from
// this, so a change of format shows up in every test.
std::string Line(const std::string& md5, const std::string& sha256) { return md5 + "\t" + sha256 + "\r\n"; }

// An empty md5 leaves the hashing to the store, as the first AppendRule of the last test shows.
RuleRecord Rule(const std::string& path, const std::string& md5, RuleKind kind) {
  RuleRecord rule;
  rule.Path.Assign(path);
  rule.Hash.Assign(md5);
  rule.Kind = static_cast<std::int32_t>(kind);
  return rule;
}

TEST(Sha256BookTest, ReadsWholeWellFormedLinesOnly) {
  const std::string a = kTwinsMd5;
  const std::string sha = kTwinASha256;
  std::string lower = Line(a, sha);
  // Lowercases the hex digits only; the tab and CRLF are unchanged by tolower.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  struct Case {
    const char* What;
    std::string Text;
    Sha256s Expected;
  };
  // A line is read only if it has exactly 32 hex digits, a tab, exactly 64 hex digits and CRLF. A
  // later line for the same MD5 wins, and a last line without CRLF is dropped. A bad line is
  // skipped without ending the parse: in the garbage case a short MD5, a short or long SHA-256,
  // non-hex characters and a space for the tab are all passed over, and only the final good line
  // is kept.
  const Case cases[] = {
      {"two lines", Line(a, sha) + Line(kOtherMd5, kOtherSha256), {{a, sha}, {kOtherMd5, kOtherSha256}}},
      {"lower case is read as upper", lower, {{a, sha}}},
      {"a later line replaces", Line(a, kOtherSha256) + Line(a, sha), {{a, sha}}},
      {"a last line cut short", Line(a, sha) + kOtherMd5 + "\t" + kOtherSha256, {{a, sha}}},
      {"garbage between",
       "garbage\r\n" + Line(a.substr(1), sha) + Line(a, sha.substr(1)) + Line(a, sha + "0") +
           Line(std::string(32, 'G'), sha) + Line(a, std::string(64, 'x')) + a + " " + sha + "\r\n" +
           Line(kOtherMd5, kOtherSha256),
       {{kOtherMd5, kOtherSha256}}},
      {"nothing", "", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseSha256s(c.Text), c.Expected) << c.What;
  const Sha256s both{{a, sha}, {kOtherMd5, kOtherSha256}};
  // Formatting and then parsing gives the same map back, so FormatSha256s writes only lines that
  // ParseSha256s accepts.
  EXPECT_EQ(ParseSha256s(FormatSha256s(both)), both);
  EXPECT_EQ(Sha256PathBeside(kTrustPath), kBookPath);
}

TEST(Sha256BookTest, AdmitsTheKeptSha256OrLearnsTheFirstWhereNoneIsKept) {
  platform::fake::FakeFileSystem files;
  files.PutFile(kBookPath, Line(kTwinsMd5, kTwinASha256));
  // Constructing the book does not read the file; that waits for Load.
  Sha256Book book(files, kBookPath);
  const FileHashes twinA{kTwinsMd5, kTwinASha256};
  const FileHashes twinB{kTwinsMd5, kTwinBSha256};
  // Before Load even the pair written in the file is refused.
  EXPECT_FALSE(book.Admit(twinA)) << "nothing before the book is read";
  ASSERT_TRUE(book.Load());

  // The order of these cases matters. The fourth learns kOtherSha256 for kOtherMd5 in memory, so
  // the fifth, with the same MD5 and another SHA-256, is refused, and the sixth is admitted. A
  // kept MD5 with an empty SHA-256 is refused, not learned.
  struct Case {
    const char* What;
    FileHashes File;
    bool Admitted;
  } cases[] = {
      {"both equal", twinA, true},
      {"MD5 equal, SHA-256 differing: the colliding twin", twinB, false},
      {"MD5 equal, no SHA-256", {kTwinsMd5, ""}, false},
      {"none kept: vouched by MD5, its SHA-256 learned", {kOtherMd5, kOtherSha256}, true},
      {"the next file of that MD5 is held to what was learned", {kOtherMd5, std::string(64, '3')}, false},
      {"the learned one again", {kOtherMd5, kOtherSha256}, true},
  };
  for (const auto& c : cases) EXPECT_EQ(book.Admit(c.File), c.Admitted) << c.What;
  // Learning changes memory only; the file is written at Flush.
  EXPECT_EQ(files.Contents(kBookPath), Line(kTwinsMd5, kTwinASha256)) << "learning writes nothing";
  ASSERT_TRUE(book.Flush());
  // Flush writes the kept line and then the learned one.
  EXPECT_EQ(files.Contents(kBookPath), Line(kTwinsMd5, kTwinASha256) + Line(kOtherMd5, kOtherSha256));
}

TEST(Sha256BookTest, WritesWholeUnderAnotherNameAndPutsItInPlace) {
  test::RecordedDiagnostics diagnostics;
  platform::fake::FakeFileSystem files;
  files.PutFile(kBookPath, Line(kTwinsMd5, kTwinASha256));
  Sha256Book book(files, kBookPath);
  ASSERT_TRUE(book.Load());
  struct Case {
    const char* What;
    platform::fake::FileOperation Failing;
  } cases[] = {
      {"the new file cannot be made", platform::fake::FileOperation::Open},
      {"the new file cannot be written", platform::fake::FileOperation::Write},
      {"the new file cannot be put in place", platform::fake::FileOperation::Move},
  };
  for (const auto& c : cases) {
    // The fake fails only the chosen operation, whatever the path, so each case breaks one step of
    // writing the new file and moving it into place.
    files.FailWhen = [&c](platform::fake::FileOperation op, const std::string&) { return op == c.Failing; };
    // Put reports failure in each case, and the book file keeps its old content.
    EXPECT_FALSE(book.Put({kOtherMd5, kOtherSha256})) << c.What;
    EXPECT_EQ(files.Contents(kBookPath), Line(kTwinsMd5, kTwinASha256)) << c.What << ": the book stays as it was";
  }
  // Each failed Put records one diagnostic line, three in all. The recorder has to exist before
  // the failures happen.
  EXPECT_EQ(diagnostics.Lines().size(), 3u);
  files.FailWhen = nullptr;
  // The entry that Put could not write stays in memory, so the next Flush writes it.
  ASSERT_TRUE(book.Flush()) << "what could not be written is written at the next chance";
  EXPECT_EQ(files.Contents(kBookPath), Line(kTwinsMd5, kTwinASha256) + Line(kOtherMd5, kOtherSha256));
  // After a successful write, no file under the book's name with ".new" added is left behind.
  EXPECT_FALSE(files.HasFile(std::string(kBookPath) + ".new"));
}

TEST(Sha256BookTest, ABookThatCannotBeReadIsNeitherTrustedNorWrittenOver) {
  platform::fake::FakeFileSystem files;
  files.PutFile(kBookPath, Line(kTwinsMd5, kTwinASha256));
  // Only opening the book file fails; other files and operations work.
  files.FailWhen = [](platform::fake::FileOperation op, const std::string& path) {
    return op == platform::fake::FileOperation::Open && path == kBookPath;
  };
  test::RecordedDiagnostics diagnostics;
  Sha256Book book(files, kBookPath);
  EXPECT_FALSE(book.Load());
  // After a failed Load the kept SHA-256 is unknown. Learning twin B's digest here would let the
  // colliding file pass, so Admit refuses it.
  EXPECT_FALSE(book.Admit({kTwinsMd5, kTwinBSha256})) << "a twin must not be learned in place of what is kept";
  // Put is refused too, so a book that could not be read is not written over.
  EXPECT_FALSE(book.Put({kOtherMd5, kOtherSha256}));
  files.FailWhen = nullptr;
  EXPECT_EQ(files.Contents(kBookPath), Line(kTwinsMd5, kTwinASha256));
}

// Trust.dat's records stay as they are; every trust rule the store makes
// keeps its SHA-256 beside them, for as long as a rule names its MD5.
TEST(Sha256BookTest, TheStoreKeepsEachTrustRulesSha256BesideTrustDatWhileARuleNamesItsMd5) {
  platform::fake::FakeFileSystem files;
  files.PutFile("C:\\A\\Tool.exe", test::kTwinA);
  auto store = std::make_unique<RuleStore>(files, kTrustPath);
  // The store hashes Tool.exe itself (its content is kTwinA), so this rule gets the twins' MD5 and
  // twin A's SHA-256.
  ASSERT_TRUE(store->AppendRule(Rule("C:\\A\\Tool.exe", "", RuleKind::TrustedProgram)));  // hashed by the store
  // This overload is given the SHA-256 directly, along with the MD5 in the record.
  ASSERT_TRUE(store->AppendRule(Rule("C:\\A\\Tool.exe", kTwinsMd5, RuleKind::TrustedParent), kTwinASha256));
  ASSERT_TRUE(store->AppendRule(Rule("C:\\B\\Other.exe", kOtherMd5, RuleKind::TrustedProgram), kOtherSha256));
  // A ban adds a record but no book line.
  ASSERT_TRUE(store->AppendRule(Rule("C:\\B\\Banned.exe", "", RuleKind::BannedProgram)));
  // Trust.dat holds only the four fixed-size records; the SHA-256 values go into the other file.
  EXPECT_EQ(files.Contents(kTrustPath).size(), 4 * kRuleRecordSize);
  // Two rules name the twins' MD5, yet the book has one line for it, and none for the ban.
  EXPECT_EQ(files.Contents(kBookPath), Line(kTwinsMd5, kTwinASha256) + Line(kOtherMd5, kOtherSha256));

  // Kavelin starts again: what was kept is what vouches.
  store = std::make_unique<RuleStore>(files, kTrustPath);
  EXPECT_TRUE(store->Vouches(RuleKind::TrustedProgram, "C:\\A\\Tool.exe", {kTwinsMd5, kTwinASha256}));
  // Twin B shares the MD5 but not the kept SHA-256, so it is refused for program and parent rules
  // alike.
  EXPECT_FALSE(store->Vouches(RuleKind::TrustedProgram, "C:\\A\\Tool.exe", {kTwinsMd5, kTwinBSha256}));
  EXPECT_FALSE(store->Vouches(RuleKind::TrustedParent, "C:\\A\\Tool.exe", {kTwinsMd5, kTwinBSha256}));
  // A ban never vouches, even for a file whose digests are kept.
  EXPECT_FALSE(store->Vouches(RuleKind::BannedProgram, "C:\\B\\Banned.exe", {kTwinsMd5, kTwinASha256}));

  // Records are numbered from 1: record 3 is Other.exe. Once no rule names kOtherMd5, its line
  // leaves the book at once.
  ASSERT_TRUE(store->DeleteTrust(3));  // Other.exe: its MD5 is named no more
  EXPECT_EQ(files.Contents(kBookPath), Line(kTwinsMd5, kTwinASha256));
  // Record 1 is the first Tool.exe rule; the parent rule still names the twins' MD5, so its line
  // stays.
  ASSERT_TRUE(store->DeleteTrust(1));  // one of two rules of the twins' MD5
  EXPECT_EQ(files.Contents(kBookPath), Line(kTwinsMd5, kTwinASha256));
  EXPECT_FALSE(store->Vouches(RuleKind::TrustedParent, "C:\\A\\Tool.exe", {kTwinsMd5, kTwinBSha256}));

  // Another program puts a Trust.dat of its own in place: SHA-256 of rules
  // it does not hold go; a rule of it with none kept learns at its first vouch.
  files.PutFile(kTrustPath,
                std::string(reinterpret_cast<const char*>(
                                EncodeRuleRecord(Rule("C:\\C\\New.exe", kOtherMd5, RuleKind::TrustedProgram)).data()),
                            kRuleRecordSize));
  // The file put in place by another program is read again here. Its only rule names kOtherMd5,
  // whose line was removed earlier, and the twins' MD5 is named no more, so the book becomes
  // empty.
  ASSERT_TRUE(store->RefreshIfChanged());
  EXPECT_EQ(files.Contents(kBookPath), "");
  // New.exe has no SHA-256 kept, so its first vouch learns kOtherSha256, and a later file with the
  // same MD5 is held to it.
  EXPECT_TRUE(store->Vouches(RuleKind::TrustedProgram, "C:\\C\\New.exe", {kOtherMd5, kOtherSha256}));
  EXPECT_FALSE(store->Vouches(RuleKind::TrustedProgram, "C:\\C\\New.exe", {kOtherMd5, std::string(64, '3')}));
  (void)store->RefreshIfChanged();
  // A refresh that finds no change still writes what was learned since the last write.
  EXPECT_EQ(files.Contents(kBookPath), Line(kOtherMd5, kOtherSha256)) << "what was learned is written by the refresh";
}

}  // namespace
}  // namespace kavelin
