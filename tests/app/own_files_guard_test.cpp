#include "app/own_files_guard.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/fake/fake_integrity_labels.h"

namespace kavelin::app {
namespace {

using platform::FileLabel;
using platform::IntegrityLevel;

constexpr FileLabel kUnlabelled{};  // Medium, as every file without a label
constexpr FileLabel kHigh{IntegrityLevel::High, true};

TEST(OwnFilesGuardTest, EachOwnFileWritableFromBelowIsLabelledAndOnlyTrustDatIsTold) {
  struct Case {
    const char* What;
    FileLabel Trust;
    bool Told;
  };
  const Case cases[] = {
      {"no label", kUnlabelled, true},
      {"low", {IntegrityLevel::Low, true}, true},
      {"high but writable from below", {IntegrityLevel::High, false}, true},
      {"high, no write up", kHigh, false},
      {"system", {IntegrityLevel::System, true}, false},
  };
  for (const auto& c : cases) {
    platform::fake::FakeIntegrityLabels labels;
    labels.Labels = {{"C:\\K\\Trust.dat", c.Trust},
                     {"C:\\K\\Log.dat", kUnlabelled},
                     {"C:\\K\\Set.ini", kHigh},
                     {"C:\\K\\Diagnostics.txt", kUnlabelled}};
    const OwnFilesGuarded guarded = GuardOwnFiles(labels, "C:\\K");
    EXPECT_EQ(guarded.TrustWasWritableFromBelow, c.Told) << c.What;
    EXPECT_TRUE(guarded.NotLabelled.empty()) << c.What;
    const FileLabel trust = labels.Labels["C:\\K\\Trust.dat"];
    EXPECT_TRUE(trust.Level >= IntegrityLevel::High && trust.NoWriteUp) << c.What;
    EXPECT_EQ(labels.Labels["C:\\K\\Log.dat"], kHigh) << c.What;
    EXPECT_EQ(labels.Labels["C:\\K\\Diagnostics.txt"], kHigh) << c.What;
    EXPECT_EQ(labels.Labels.count("C:\\K\\Hold.dat"), 0u) << c.What;  // not there: labelled when made
  }
}

TEST(OwnFilesGuardTest, AFileThatCannotBeLabelledOrKeepsNoLabelIsNamedNotToldAndLeftAsItIs) {
  for (const bool denied : {true, false}) {
    platform::fake::FakeIntegrityLabels labels;
    labels.Labels = {{"C:\\K\\Trust.dat", kUnlabelled}};
    labels.DenyChanges = denied;
    labels.KeepsLabels = false;  // with denied false: a FAT volume, told at no start
    const OwnFilesGuarded guarded = GuardOwnFiles(labels, "C:\\K");
    EXPECT_FALSE(guarded.TrustWasWritableFromBelow) << denied;
    EXPECT_EQ(guarded.NotLabelled, std::vector<std::string>{"C:\\K\\Trust.dat"}) << denied;
    EXPECT_EQ(labels.Labels["C:\\K\\Trust.dat"], kUnlabelled) << denied;
  }
}

// What stands under an own name before any is read: only a file an elevated
// program made, and no link, is kept; anything else is renamed aside (an
// earlier one set aside stays), told, and made anew when Kavelin needs it.
TEST(OwnFilesGuardTest, ALinkOrAFileNoElevatedProgramMadeIsSetAsideNeverReadAndTold) {
  using platform::FileStanding;
  struct Case {
    const char* What;
    std::optional<FileStanding> Hold;  // nullopt: missing
    bool DenyRenames;
    const char* SetAsideTo;  // nullptr: kept
    bool Untrusted;
  };
  const Case cases[] = {
      {"missing", std::nullopt, false, nullptr, false},
      {"ours", FileStanding{false, true}, false, nullptr, false},
      {"a link", FileStanding{true, true}, false, "C:\\K\\Hold.dat.foreign2", false},
      {"a foreign owner", FileStanding{false, false}, false, "C:\\K\\Hold.dat.foreign2", false},
      {"a foreign link that cannot be renamed", FileStanding{true, false}, true, nullptr, true},
  };
  for (const auto& c : cases) {
    platform::fake::FakeIntegrityLabels labels;
    labels.Labels = {{"C:\\K\\Hold.dat.foreign", kHigh}};  // set aside at an earlier start
    if (c.Hold) {
      labels.Labels["C:\\K\\Hold.dat"] = kUnlabelled;
      labels.Standings["C:\\K\\Hold.dat"] = *c.Hold;
    }
    labels.DenyRenames = c.DenyRenames;
    const OwnFilesGuarded guarded = GuardOwnFiles(labels, "C:\\K");
    if (c.SetAsideTo != nullptr) {
      EXPECT_EQ(guarded.SetAside, (std::vector<SetAsideFile>{{"C:\\K\\Hold.dat", c.SetAsideTo}})) << c.What;
      EXPECT_EQ(labels.Labels.count("C:\\K\\Hold.dat"), 0u) << c.What;  // free to be made anew
      EXPECT_EQ(labels.Labels[c.SetAsideTo], kUnlabelled) << c.What;    // never labelled through
      const std::string text = SetAsideText(guarded.SetAside);
      EXPECT_NE(text.find(std::string("C:\\K\\Hold.dat  ->  ") + c.SetAsideTo), std::string::npos) << c.What;
    } else {
      EXPECT_TRUE(guarded.SetAside.empty()) << c.What;
    }
    EXPECT_EQ(guarded.Untrusted, c.Untrusted ? std::vector<std::string>{"C:\\K\\Hold.dat"} : std::vector<std::string>{})
        << c.What;
    if (c.Untrusted) {
      EXPECT_EQ(labels.Labels["C:\\K\\Hold.dat"], kUnlabelled) << c.What;  // not labelled
    } else if (c.Hold && c.SetAsideTo == nullptr) {
      EXPECT_EQ(labels.Labels["C:\\K\\Hold.dat"], kHigh) << c.What;
    }
    EXPECT_EQ(labels.Labels["C:\\K\\Hold.dat.foreign"], kHigh) << c.What;  // the earlier one stays
  }
}

// A Trust.dat set aside is made anew: nothing to look over, so the warning
// about a writable Trust.dat is not given for it.
TEST(OwnFilesGuardTest, ATrustDatSetAsideIsNotAlsoToldAsWritable) {
  platform::fake::FakeIntegrityLabels labels;
  labels.Labels = {{"C:\\K\\Trust.dat", kUnlabelled}};
  labels.Standings = {{"C:\\K\\Trust.dat", {false, false}}};
  const OwnFilesGuarded guarded = GuardOwnFiles(labels, "C:\\K");
  EXPECT_FALSE(guarded.TrustWasWritableFromBelow);
  EXPECT_EQ(guarded.SetAside, (std::vector<SetAsideFile>{{"C:\\K\\Trust.dat", "C:\\K\\Trust.dat.foreign"}}));
}

}  // namespace
}  // namespace kavelin::app
