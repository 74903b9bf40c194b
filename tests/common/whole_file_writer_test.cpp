#include "common/whole_file_writer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>

#include "platform/fake/fake_file_system.h"
#include "support/recorded_diagnostics.h"

namespace kavelin {
namespace {

using platform::fake::FakeFileSystem;
using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr const char* kBook = "C:\\Kavelin\\Sha256.dat";
constexpr const char* kFresh = "C:\\Kavelin\\Sha256.dat.new";

// A replacement that another program holds up keeps no caller waiting: the
// texts handed over meanwhile wait, and only the latest is written once the
// file lets go.
TEST(WholeFileWriterTest, AHeldUpReplacementKeepsNoCallerWaitingAndTheLatestTextIsWritten) {
  auto owned = std::make_unique<FakeFileSystem>();
  FakeFileSystem& files = *owned;
  files.PutFile(kBook, "old");
  {
    WholeFileWriter writer(std::move(owned));
    files.BlockOpens(kFresh);
    writer.Submit(kBook, "first", "rules");
    ASSERT_TRUE(files.WaitForBlockedOpen(kFresh, seconds(5)));
    writer.Submit(kBook, "second", "rules");
    writer.Submit(kBook, "third", "rules");
    EXPECT_FALSE(writer.Flush(milliseconds(50)));
    EXPECT_EQ(files.Contents(kBook), "old");
    files.UnblockOpens(kFresh);
    ASSERT_TRUE(writer.Flush(seconds(5)));
    EXPECT_EQ(files.Contents(kBook), "third");
    EXPECT_FALSE(files.HasFile(kFresh));
  }
}

// A write that fails is noted once and tried again until it is in place; a
// newer text replaces it meanwhile.
TEST(WholeFileWriterTest, AFailedWriteIsNotedOnceAndTriedAgain) {
  const test::RecordedDiagnostics notes;
  auto owned = std::make_unique<FakeFileSystem>();
  FakeFileSystem& files = *owned;
  auto failures = std::make_shared<std::atomic<int>>(3);
  files.FailWhen = [failures](platform::fake::FileOperation operation, const std::string&) {
    return operation == platform::fake::FileOperation::Move && failures->fetch_sub(1) > 0;
  };
  WholeFileWriter writer(std::move(owned), milliseconds(10));
  writer.Submit(kBook, "kept", "rules");
  ASSERT_TRUE(writer.Flush(seconds(5)));
  EXPECT_EQ(files.Contents(kBook), "kept");
  ASSERT_EQ(notes.Lines().size(), 1u);
  EXPECT_NE(notes.Lines()[0].find("writing the file failed"), std::string::npos);
}

}  // namespace
}  // namespace kavelin
