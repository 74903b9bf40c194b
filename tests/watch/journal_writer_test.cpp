#include "watch/journal_writer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <vector>

#include "platform/fake/fake_file_system.h"
#include "watch/hold_journal.h"

namespace kavelin {
namespace {

using namespace std::chrono_literals;
using platform::fake::FileOperation;

constexpr const char* kJournal = "C:\\Kavelin\\Hold.dat";
// How long a test waits for what must happen; never reached when all is well.
constexpr auto kPatience = 20s;

const std::vector<HeldProcess> kFirst{{900, 1, 0}};
const std::vector<HeldProcess> kSecond{{900, 1, 0}, {901, 2, 0}};
const std::vector<HeldProcess> kLatest{{901, 2, 0}, {902, 0, 0x1234}};

struct JournalWriterTest : testing::Test {
  JournalWriterTest() {
    // Set before any writer thread runs; the switches below are atomic.
    files.FailWhen = [this](FileOperation op, const std::string& path) {
      if (path != kJournal) return false;
      if (op == FileOperation::Open) ++opens;
      return op == FileOperation::Write && failWrites;
    };
  }

  platform::fake::FakeFileSystem files;
  HoldJournal journal{files, kJournal};
  std::atomic<int> opens = 0;
  std::atomic<bool> failWrites = false;
};

TEST_F(JournalWriterTest, SubmitReturnsWhileHoldDatIsBlockedAndTheLatestSnapshotIsWrittenAfter) {
  JournalWriter writer(journal);
  files.BlockOpens(kJournal);
  writer.Submit(kFirst);
  ASSERT_TRUE(files.WaitForBlockedOpen(kJournal, kPatience));

  // Submitted from another thread, as the watch does, while the writer waits in the open.
  auto submits = std::async(std::launch::async, [&] {
    writer.Submit(kSecond);
    writer.Submit(kLatest);
  });
  const bool returned = submits.wait_for(kPatience) == std::future_status::ready;
  const bool flushedWhileBlocked = writer.Flush(50ms);
  files.UnblockOpens(kJournal);
  ASSERT_TRUE(returned) << "Submit waited for the blocked write";
  EXPECT_FALSE(flushedWhileBlocked);

  ASSERT_TRUE(writer.Flush(kPatience));
  EXPECT_EQ(opens, 2) << "the blocked write, then the latest only: the one in between is skipped";
  EXPECT_EQ(journal.Read(), kLatest);
}

TEST_F(JournalWriterTest, AFailedWriteIsTriedAgainUntilItGoesThrough) {
  JournalWriter writer(journal, 5ms);
  failWrites = true;
  writer.Submit(kFirst);
  EXPECT_FALSE(writer.Flush(50ms));
  failWrites = false;
  ASSERT_TRUE(writer.Flush(kPatience));
  EXPECT_EQ(journal.Read(), kFirst);
  EXPECT_GE(opens, 2);
}

TEST_F(JournalWriterTest, TheLastSnapshotIsWrittenWhenTheWriterGoes) {
  ASSERT_TRUE(journal.Write(kSecond));
  {
    JournalWriter writer(journal);
    writer.Submit(kFirst);
    writer.Submit({});  // everything released at exit
  }
  EXPECT_TRUE(journal.Read().empty());
  EXPECT_EQ(files.Contents(kJournal), "");

  // A write that keeps failing is tried once more at the end, not for ever.
  failWrites = true;
  {
    JournalWriter writer(journal, 1ms);
    writer.Submit(kLatest);
  }
  EXPECT_TRUE(journal.Read().empty());
}

}  // namespace
}  // namespace kavelin
