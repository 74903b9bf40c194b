/*
 * Tests how learned programs are read from and written to their tab-separated file, how each run
 * is remembered, and how a review groups them by folder and turns ticked ones into trust rules.
 * Every test works on a FakeFileSystem. What Remember stored is checked by reading the learned
 * file back through ParseLearnedPrograms. The review cases share one learned file, copied into a
 * fresh file system per case, so each case starts from the same four unticked programs and an
 * empty rule store.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/local_time_text.h"
#include "platform/fake/fake_file_system.h"
#include "rules/learned_programs.h"
#include "rules/learning_review.h"
#include "rules/rule_store.h"
#include "support/record_files.h"

namespace kavelin {
namespace {

constexpr const char* kTrust = "C:\\Kavelin\\Trust.dat";
constexpr const char* kLearned = "C:\\Kavelin\\Learned.dat";

// Fake hashes of the right lengths made of one repeated character, so a program can be named by
// one letter.
std::string Md5Of(char c) { return std::string(32, c); }
std::string Sha256Of(char c) { return std::string(64, c); }

// A learned program seen at when with hashes made from hash. ParseLocalTime's result is
// dereferenced, so when must be a valid local time text.
LearnedProgram Seen(const std::string& path, char hash, const char* when,
                    const std::string& parent = "C:\\Windows\\explorer.exe") {
  LearnedProgram p;
  p.Md5 = Md5Of(hash);
  p.Sha256 = Sha256Of(hash);
  p.Path = path;
  p.ParentPath = parent;
  p.LastSeen = *ParseLocalTime(when);
  return p;
}

TEST(LearnedProgramsTest, ReadsOnlyWholeWellFormedLinesAndWritesThemBackTheSame) {
  // The fields of a line, in order: MD5, SHA-256, first seen, last seen, count, path, parent,
  // signer, ended by CR LF.
  const std::string good =
      Md5Of('A') + "\t" + Sha256Of('B') +
      "\t2026-12-14 18:00:00\t2026-12-15 09:00:00\t12\tC:\\Tools\\App.exe\tC:\\Windows\\explorer.exe\tMaker Ltd\r\n";
  // An empty SHA-256, parent and signer are allowed, and this line must survive the round trip
  // unchanged.
  const std::string noSha = Md5Of('C') + "\t\t2026-12-14 18:00:00\t2026-12-14 18:00:00\t1\tC:\\Tools\\B.exe\t\t\r\n";
  const std::string lines[] = {
      good,
      noSha,
      "garbage\r\n",
      Md5Of('Z') + "\t\t2026-12-14 18:00:00\t2026-12-14 18:00:00\t1\tC:\\x.exe\t\t\r\n",         // not hexadecimal
      Md5Of('D') + "\t\t2026-12-14 18:00:00\t2026-02-30 18:00:00\t1\tC:\\x.exe\t\t\r\n",         // no such day
      Md5Of('D') + "\t\t2026-12-14 18:00:00\t2026-12-14 18:00:00\t-1\tC:\\x.exe\t\t\r\n",        // no count
      Md5Of('D') + "\t\t2026-12-14 18:00:00\t2026-12-14 18:00:00\t1\t\t\t\r\n",                  // no path
      Md5Of('D') + "\t\t2026-12-14 18:00:00\t2026-12-14 18:00:00\t1\tC:\\x.exe\t\t\textra\r\n",  // a field too many
      Md5Of('F') + "\t\t2026-12-14 18:00:00\t2026-12-14 18:00:00\t1\tC:\\a\nb.exe\t\t\r\n",      // a lone LF
      Md5Of('E') + "\t\t2026-12-14 18:00:00\t2026-12-14 18:00:00\t1\tC:\\cut.exe\t\t",           // cut short
  };
  std::string file;
  for (const auto& line : lines) file += line;
  const auto read = ParseLearnedPrograms(file);
  // Only good and noSha pass; each of the eight other lines is dropped.
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[0].Path, "C:\\Tools\\App.exe");
  EXPECT_EQ(read[0].Signer, "Maker Ltd");
  EXPECT_EQ(read[0].Count, 12u);
  EXPECT_EQ(FormatLocalTime(read[0].FirstSeen), "2026-12-14 18:00:00");
  EXPECT_EQ(read[1].Sha256, "");
  // Writing the two read back gives the same bytes, CR LF included.
  EXPECT_EQ(FormatLearnedPrograms(read), good + noSha);

  // A later line for the same program replaces the earlier one; lower-case hashes read upper.
  std::string lower = good;
  // Lower-cases the copy's MD5 and then bumps its count to 13, so the two lines differ only in
  // case and count.
  for (std::size_t i = 0; i < 32; ++i) lower[i] = 'a';
  const auto again = ParseLearnedPrograms(good + lower.replace(lower.find("\t12\t"), 4, "\t13\t"));
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(again[0].Count, 13u);
  EXPECT_EQ(again[0].Md5, Md5Of('A'));

  // A tab or line break in a text cannot split a line.
  LearnedProgram odd = read[0];
  odd.Signer = "Evil\tSigner\r\nNext";
  // A tab becomes one space and CR LF becomes two, so the value reads back in one field of one
  // line.
  EXPECT_EQ(ParseLearnedPrograms(FormatLearnedPrograms({odd}))[0].Signer, "Evil Signer  Next");
}

TEST(LearnedProgramsTest, EachRunIsCountedOnItsProgramAndWrittenAtOnce) {
  platform::fake::FakeFileSystem files;
  LearnedPrograms learned(files, kLearned);
  ASSERT_TRUE(learned.Load());  // no file yet: none
  EXPECT_TRUE(learned.Remember(Seen("C:\\Tools\\App.exe", 'A', "2026-12-14 18:00:00")));
  EXPECT_TRUE(learned.Remember(Seen("C:\\Tools\\App.exe", 'A', "2026-12-15 09:00:00")));
  // The same hashes at another path make a second entry, while the repeat at the first path only
  // updates that entry.
  EXPECT_TRUE(learned.Remember(Seen("C:\\Other\\App.exe", 'A', "2026-12-15 10:00:00")));  // same file elsewhere
  LearnedProgram unread;  // its file could not be read: nothing could trust it
  unread.Path = "C:\\Tools\\Unread.exe";
  // Remember returns false and nothing is written, which keeps the file at two entries.
  EXPECT_FALSE(learned.Remember(unread));
  const auto onDisk = ParseLearnedPrograms(files.Contents(kLearned));
  ASSERT_EQ(onDisk.size(), 2u);
  // The two runs at the first path add up: count 2, first seen from the earlier run and last seen
  // from the later one.
  EXPECT_EQ(onDisk[0].Count, 2u);
  EXPECT_EQ(FormatLocalTime(onDisk[0].FirstSeen), "2026-12-14 18:00:00");
  EXPECT_EQ(FormatLocalTime(onDisk[0].LastSeen), "2026-12-15 09:00:00");
  EXPECT_EQ(onDisk[1].Path, "C:\\Other\\App.exe");

  // The next start reads them back.
  LearnedPrograms next(files, kLearned);
  ASSERT_TRUE(next.Load());
  // Load reads back exactly what the file holds, in the same order.
  EXPECT_EQ(next.Programs(), onDisk);
}

TEST(LearningReviewTest, GroupsByFolderAndTrustsTheTickedByTheHashesTheyRanWith) {
  platform::fake::FakeFileSystem files;
  for (const char* path : {"C:\\Tools\\b.exe", "C:\\Tools\\A.exe", "C:\\tools\\c.exe", "D:\\Games\\Game.exe"}) {
    files.PutFile(path, "changed since it ran");  // the rule takes the hash it ran with
  }
  LearnedPrograms learned(files, kLearned);
  ASSERT_TRUE(learned.Load());
  ASSERT_TRUE(learned.Remember(Seen("D:\\Games\\Game.exe", 'D', "2026-12-14 18:00:00")));
  ASSERT_TRUE(learned.Remember(Seen("C:\\Tools\\b.exe", 'B', "2026-12-14 18:00:00")));
  ASSERT_TRUE(learned.Remember(Seen("C:\\Tools\\A.exe", 'A', "2026-12-14 18:00:00")));
  ASSERT_TRUE(learned.Remember(Seen("C:\\tools\\c.exe", 'C', "2026-12-14 18:00:00")));
  RuleStore rules(files, kTrust);
  LearningReview review(learned, files, rules);
  review.Reload();
  // C:\Tools and C:\tools fall into one group, so folders compare without case. C: sorts before D:
  // even though Game.exe was remembered first.
  ASSERT_EQ(review.Groups().size(), 2u);
  EXPECT_EQ(review.Groups()[0].Folder, "C:\\Tools");
  std::vector<std::string> names;
  for (const auto& item : review.Groups()[0].Items) names.push_back(item.Program.Path);
  // Items sort by path without case: A before b before c, though they were remembered as b, A, c.
  EXPECT_EQ(names, (std::vector<std::string>{"C:\\Tools\\A.exe", "C:\\Tools\\b.exe", "C:\\tools\\c.exe"}));
  EXPECT_EQ(review.Groups()[1].Folder, "D:\\Games");

  // Each case ticks single items or the whole first folder, trusts what is ticked, and states the
  // rules it expects as path and MD5.
  struct Case {
    const char* What;
    std::vector<std::pair<std::size_t, std::size_t>> Ticks;  // group, item
    bool WholeFirstFolder;
    std::vector<std::string> Rules;  // path and MD5 of each rule written, in order
    // How many learned programs remain after trusting.
    std::size_t Left;
  } cases[] = {
      {"nothing ticked", {}, false, {}, 4},
      {"one", {{1, 0}}, false, {"D:\\Games\\Game.exe " + Md5Of('D')}, 3},
      {"a folder",
       {},
       true,
       {"C:\\Tools\\A.exe " + Md5Of('A'), "C:\\Tools\\b.exe " + Md5Of('B'), "C:\\tools\\c.exe " + Md5Of('C')},
       1},
  };
  for (const auto& c : cases) {
    platform::fake::FakeFileSystem caseFiles;
    for (const char* path : {"C:\\Tools\\b.exe", "C:\\Tools\\A.exe", "C:\\tools\\c.exe", "D:\\Games\\Game.exe"}) {
      caseFiles.PutFile(path, "changed since it ran");
    }
    caseFiles.PutFile(kLearned, files.Contents(kLearned));
    LearnedPrograms caseLearned(caseFiles, kLearned);
    ASSERT_TRUE(caseLearned.Load());
    RuleStore caseRules(caseFiles, kTrust);
    LearningReview caseReview(caseLearned, caseFiles, caseRules);
    caseReview.Reload();
    for (const auto& [group, item] : c.Ticks) caseReview.Check(group, item, true);
    if (c.WholeFirstFolder) caseReview.CheckFolder(0, true);
    const ReviewOutcome outcome = caseReview.TrustSelected();
    EXPECT_EQ(outcome.Trusted, static_cast<std::int32_t>(c.Rules.size())) << c.What;
    EXPECT_EQ(outcome.NotStored, 0) << c.What;
    std::vector<std::string> written;
    for (const RuleRecord& rule : test::RuleRecordsIn(caseFiles.Contents(kTrust))) {
      // Every written rule has kind 0 and carries the MD5 recorded at the run, not a hash of the
      // file now on disk.
      EXPECT_EQ(rule.Kind, 0) << c.What;
      written.push_back(rule.Path.Read() + " " + rule.Hash.Read());
    }
    EXPECT_EQ(written, c.Rules) << c.What;
    // Those trusted are gone from the list, on disk too; the rest are not ticked.
    EXPECT_EQ(caseLearned.Programs().size(), c.Left) << c.What;
    EXPECT_EQ(ParseLearnedPrograms(caseFiles.Contents(kLearned)).size(), c.Left) << c.What;
    EXPECT_EQ(caseReview.CheckedCount(), 0) << c.What;
    // Trusted again (in the rule manager meanwhile, say): no second rule.
    if (!c.Rules.empty()) {
      ASSERT_TRUE(caseLearned.Remember(Seen("D:\\Games\\Game.exe", 'D', "2026-12-16 18:00:00")));
      caseReview.Reload();
      caseReview.CheckFolder(caseReview.Groups().size() - 1, true);
      const std::size_t before = test::RuleRecordsIn(caseFiles.Contents(kTrust)).size();
      (void)caseReview.TrustSelected();
      const std::size_t added = test::RuleRecordsIn(caseFiles.Contents(kTrust)).size() - before;
      // After "one", Game.exe already has a rule, so ticking it again adds none. After "a folder",
      // Game.exe was never trusted, so it gets its first rule.
      EXPECT_EQ(added, std::string(c.What) == "one" ? 0u : 1u) << c.What;
    }
  }
}

}  // namespace
}  // namespace kavelin
