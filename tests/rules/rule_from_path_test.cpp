#include "rules/rule_from_path.h"

#include <gtest/gtest.h>

#include "common/file_exists.h"
#include "platform/fake/fake_file_system.h"
#include "rules/ban_marker.h"
#include "rules/rule_messages.h"
#include "support/scratch_files.h"
#include "facts/file_facts.h"

namespace kavelin {
namespace {

using platform::fake::FileOperation;

TEST(BanMarkerTest, PlaceAndRemove) {
  test::ScratchFiles scratch;
  auto& files = scratch.Files();
  const std::string app = scratch.PathOf("App.exe");
  const std::string marker = scratch.PathOf("App.exe.MANIFEST");
  EXPECT_EQ(BanMarkerPath("C:\\Tools\\App.exe"), "C:\\Tools\\App.exe.MANIFEST");

  EXPECT_TRUE(SetBanMarker(files, app, BanMarkerAction::Place));
  EXPECT_TRUE(FolderExists(files, marker));
  EXPECT_TRUE(SetBanMarker(files, app, BanMarkerAction::Place)) << "a marker already there counts as placed";
  EXPECT_TRUE(SetBanMarker(files, app, BanMarkerAction::Remove));
  EXPECT_FALSE(FolderExists(files, marker));
  EXPECT_FALSE(SetBanMarker(files, app, BanMarkerAction::Remove)) << "nothing to remove";

  // A folder the user put something into stays.
  ASSERT_TRUE(SetBanMarker(files, app, BanMarkerAction::Place));
  scratch.Write("App.exe.MANIFEST\\note.txt", "mine");
  EXPECT_FALSE(SetBanMarker(files, app, BanMarkerAction::Remove));
  EXPECT_TRUE(FolderExists(files, marker));

  // A real manifest file takes the name: no marker can be placed.
  scratch.Write("Tool.exe.manifest", "<assembly/>");
  EXPECT_FALSE(SetBanMarker(files, scratch.PathOf("Tool.exe"), BanMarkerAction::Place));
}

// The marker is made only in the program's real folder: through a link on
// the way (a junction in place of the folder, or of the marker) it would land
// elsewhere, labelled as Kavelin's own.
TEST(BanMarkerTest, NeverPlacedThroughALink) {
  const struct Case {
    const char* What;
    const char* Link;  // nullptr: none
    bool Placed;
  } cases[] = {
      {"the real folder", nullptr, true},
      {"the program's folder a link", "C:\\Tools\\Sub", false},
      {"a folder above it a link", "C:\\Tools", false},
      {"the marker's name a link", "C:\\Tools\\Sub\\App.exe.MANIFEST", false},
  };
  for (const auto& c : cases) {
    platform::fake::FakeFileSystem files;
    ASSERT_TRUE(files.MakeDirectory("C:\\Tools"));
    ASSERT_TRUE(files.MakeDirectory("C:\\Tools\\Sub"));
    if (c.Link != nullptr) {
      if (!files.HasDirectory(c.Link)) {
        ASSERT_TRUE(files.MakeDirectory(c.Link));
      }
      files.MakeLink(c.Link);
    }
    const bool markerBefore = files.HasDirectory("C:\\Tools\\Sub\\App.exe.MANIFEST");
    EXPECT_EQ(SetBanMarker(files, "C:\\Tools\\Sub\\App.exe", BanMarkerAction::Place), c.Placed) << c.What;
    EXPECT_EQ(files.HasDirectory("C:\\Tools\\Sub\\App.exe.MANIFEST"), c.Placed || markerBefore) << c.What;
  }
}

class RuleFromPathTest : public ::testing::Test {
 protected:
  RuleFromPathTest() {
    scratch_.Write("app.exe", "program bytes");
    scratch_.Write("empty.exe", "");
    scratch_.Write("tool.exe", "tool");
    scratch_.Write("tool.exe.manifest", "<assembly/>");
  }
  RuleResult Make(RulePlace place, const std::string& name, RuleKind kind) {
    return MakeRuleFromPath(scratch_.Files(), store_, place, scratch_.PathOf(name), kind);
  }
  std::size_t RuleCount() { return scratch_.Read("Trust.dat").size() / kRuleRecordSize; }
  bool MarkerStands(const std::string& name) {
    return FolderExists(scratch_.Files(), BanMarkerPath(scratch_.PathOf(name)));
  }

  test::ScratchFiles scratch_;
  RuleStore store_{scratch_.Files(), scratch_.PathOf("Trust.dat")};
};

TEST_F(RuleFromPathTest, EachPlaceChecksStoresAndReportsItsOwnWay) {
  using enum RulePlace;
  using enum RuleOutcome;
  constexpr RuleKind kProgram = RuleKind::TrustedProgram, kParent = RuleKind::TrustedParent,
                     kBan = RuleKind::BannedProgram;
  // One after the other, in one folder: later rows meet what earlier rows stored.
  struct Step {
    RulePlace Place;
    const char* File;
    RuleKind Kind;
    RuleOutcome Outcome;
    std::string_view Message;
    std::size_t Rules;  // in Trust.dat afterwards
    bool Marker;        // the file's ban marker stands afterwards
  } steps[] = {
      {RuleManager, "missing.exe", kProgram, FileMissing, kFileMissingText, 0, false},
      {RuleManager, "missing.exe", kBan, FileMissing, kFileMissingText, 0, false},
      {RuleManager, "empty.exe", kProgram, NoHash, kNoHashText, 0, false},
      {RuleManager, "app.exe", kProgram, Stored, "", 1, false},
      {RuleManager, "app.exe", kProgram, Duplicate, kDuplicateRuleText, 1, false},
      {PromptTrust, "app.exe", kProgram, Stored, "", 2, false},   // the prompt appends again
      {PromptTrust, "empty.exe", kParent, NoHash, "", 2, false},  // refused without a word
      {Picker, "app.exe", kParent, Stored, "", 3, false},
      {Picker, "app.exe", kParent, Duplicate, "", 3, false},  // skipped without a word
      {Picker, "empty.exe", kProgram, Stored, "", 4, false},  // a blank hash is not refused
      {RuleManager, "app.exe", kBan, Stored, "", 5, true},
      {PromptBan, "app.exe", kBan, Duplicate, "", 5, true},
      {PromptBan, "tool.exe", kBan, BanFailed, kBanFailedText, 5, false},
      {RuleManager, "tool.exe", kBan, BanFailed, kBanFailedText, 5, false},  // no marker, no rule
      {Picker, "tool.exe", kBan, BanFailed, "", 5, false},                   // summed up by the picker
      {PromptBan, "other.exe", kBan, Stored, "", 6, true},
      {Picker, "gone.exe", kBan, Stored, "", 7, true},
  };
  int row = 0;
  for (const auto& s : steps) {
    ++row;
    const RuleResult result = Make(s.Place, s.File, s.Kind);
    EXPECT_EQ(result.Outcome, s.Outcome) << "row " << row;
    EXPECT_EQ(MessageFor(s.Place, result.Outcome), s.Message) << "row " << row;
    EXPECT_EQ(RuleCount(), s.Rules) << "row " << row;
    EXPECT_EQ(MarkerStands(s.File), s.Marker) << "row " << row;
  }
}

TEST_F(RuleFromPathTest, ResultCarriesTheRuleAsStored) {
  const RuleResult trust = Make(RulePlace::RuleManager, "app.exe", RuleKind::TrustedParent);
  ASSERT_EQ(trust.Outcome, RuleOutcome::Stored);
  EXPECT_EQ(trust.Rule.Path.Read(), scratch_.PathOf("app.exe"));
  EXPECT_EQ(trust.Rule.Hash.Read(), GetFileMd5(scratch_.Files(), scratch_.PathOf("app.exe")));
  EXPECT_EQ(trust.Rule.Kind, 1);
  const RuleResult ban = Make(RulePlace::PromptBan, "app.exe", RuleKind::BannedProgram);
  EXPECT_EQ(ban.Rule.Hash.Raw(), std::string(32, '\0'));
  const RuleRecordBytes stored = EncodeRuleRecord(ban.Rule);
  EXPECT_EQ(scratch_.Read("Trust.dat").substr(kRuleRecordSize),
            std::string(reinterpret_cast<const char*>(stored.data()), stored.size()));
}

TEST_F(RuleFromPathTest, BanWhoseRuleCannotBeStoredLeavesNoMarkerOfItsOwn) {
  if (scratch_.Fake() == nullptr) GTEST_SKIP() << "failures are made on the fake";
  const std::string trustPath = store_.TrustPath();
  scratch_.Fake()->FailWhen = [&](FileOperation op, const std::string& path) {
    return op == FileOperation::Write && path == trustPath;
  };
  // The prompt placed the marker first: it takes it back and reports the ban as failed.
  EXPECT_EQ(Make(RulePlace::PromptBan, "app.exe", RuleKind::BannedProgram).Outcome, RuleOutcome::BanFailed);
  EXPECT_FALSE(MarkerStands("app.exe"));
  // A marker that stood before is not the prompt's to remove.
  ASSERT_TRUE(SetBanMarker(scratch_.Files(), scratch_.PathOf("held.exe"), BanMarkerAction::Place));
  EXPECT_EQ(Make(RulePlace::PromptBan, "held.exe", RuleKind::BannedProgram).Outcome, RuleOutcome::BanFailed);
  EXPECT_TRUE(MarkerStands("held.exe"));
  // So do the manager and the picker.
  EXPECT_EQ(Make(RulePlace::RuleManager, "app.exe", RuleKind::BannedProgram).Outcome, RuleOutcome::BanFailed);
  EXPECT_EQ(Make(RulePlace::Picker, "app.exe", RuleKind::BannedProgram).Outcome, RuleOutcome::BanFailed);
  EXPECT_FALSE(MarkerStands("app.exe"));
}

}  // namespace
}  // namespace kavelin
