// Kavelin's own files labelled High with no write up, read back as the
// system keeps them: labelled afterwards, or from their creation.
#include <gtest/gtest.h>

#include <windows.h>

#include "platform/win32/win32_file_system.h"
#include "platform/win32/win32_integrity_labels.h"
#include "support/scratch_files.h"

namespace kavelin {
namespace {

using platform::FileLabel;
using platform::IntegrityLevel;

// High with no write up, the label every read-back here expects on a labelled file.
constexpr FileLabel kHigh{IntegrityLevel::High, true};

// Whether this system keeps a label set on a file (Wine takes the call and
// keeps none).
bool KeepsLabels(test::ScratchFiles& scratch) {
  // Raises a new empty probe and reads it back; only a read that returns kHigh counts, so a call
  // accepted without keeping anything yields false.
  scratch.Write("probe", "");
  platform::win32::Win32IntegrityLabels labels;
  FileLabel label;
  return labels.RaiseToHigh(scratch.PathOf("probe")) && labels.Read(scratch.PathOf("probe"), label) && label == kHigh;
}

TEST(IntegrityLabelsWin32Test, AFileWithoutALabelReadsAsMediumAndIsRaisedToHighNoWriteUp) {
  test::ScratchFiles scratch;
  scratch.Write("Trust.dat", "rules");
  platform::win32::Win32IntegrityLabels labels;
  // Seeded with a level Read must overwrite: an unlabelled file reads back as the default
  // FileLabel{}.
  FileLabel label{IntegrityLevel::System, false};
  ASSERT_TRUE(labels.Read(scratch.PathOf("Trust.dat"), label));
  EXPECT_EQ(label, FileLabel{});
  FileLabel untouched{IntegrityLevel::Low, false};
  // A failed Read leaves the label as it was.
  EXPECT_FALSE(labels.Read(scratch.PathOf("missing.dat"), untouched));
  EXPECT_EQ(untouched, (FileLabel{IntegrityLevel::Low, false}));

  ASSERT_TRUE(labels.RaiseToHigh(scratch.PathOf("Trust.dat")));
  // Raising the label leaves the file's contents unchanged.
  EXPECT_EQ(scratch.Read("Trust.dat"), "rules");
  // The skip comes after the calls that must succeed on every system, so only the read-back of
  // High depends on labels being kept.
  if (!KeepsLabels(scratch)) GTEST_SKIP() << "this system keeps no integrity labels on files";
  ASSERT_TRUE(labels.Read(scratch.PathOf("Trust.dat"), label));
  EXPECT_EQ(label, kHigh);
}

TEST(IntegrityLabelsWin32Test, NamedFilesAndEveryFolderAreCreatedHighWhenAsked) {
  test::ScratchFiles scratch;
  platform::win32::Win32FileSystem files;
  // Only Log.dat is named; saved.txt is opened the same way to show an unnamed file keeps the
  // default label, while the folder made below is expected to come out High.
  files.LabelHighWhenCreated({scratch.PathOf("Log.dat")}, true);
  for (const char* name : {"Log.dat", "saved.txt"}) {
    ASSERT_NE(files.Open(scratch.PathOf(name), platform::FileAccess::ReadWrite, platform::FileCreation::OpenAlways),
              nullptr);
  }
  ASSERT_TRUE(files.MakeDirectory(scratch.PathOf("tool.exe.MANIFEST")));
  if (!KeepsLabels(scratch)) GTEST_SKIP() << "this system keeps no integrity labels on files";

  platform::win32::Win32IntegrityLabels labels;
  FileLabel label;
  ASSERT_TRUE(labels.Read(scratch.PathOf("Log.dat"), label));
  EXPECT_EQ(label, kHigh);
  ASSERT_TRUE(labels.Read(scratch.PathOf("tool.exe.MANIFEST"), label));
  EXPECT_EQ(label, kHigh);
  ASSERT_TRUE(labels.Read(scratch.PathOf("saved.txt"), label));
  EXPECT_EQ(label, FileLabel{}) << "a file the user saves stays theirs";
  // The labelled folder can still be removed through the same file system.
  EXPECT_TRUE(files.RemoveEmptyDirectory(scratch.PathOf("tool.exe.MANIFEST")));
}

}  // namespace
}  // namespace kavelin
