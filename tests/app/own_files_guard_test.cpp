#include "app/own_files_guard.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace kavelin::app
