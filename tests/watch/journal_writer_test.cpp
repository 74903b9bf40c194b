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
    Files.FailWhen = [this](FileOperation op, const std::string& path) {
      if (path != kJournal) return false;
      if (op == FileOperation::Open) ++Opens;
      return op == FileOperation::Write && FailWrites;
    };
  }

  platform::fake::FakeFileSystem Files;
  HoldJournal Journal{Files, kJournal};
  std::atomic<int> Opens = 0;
  std::atomic<bool> FailWrites = false;
};

TEST_F(JournalWriterTest, SubmitReturnsWhileHoldDatIsBlockedAndTheLatestSnapshotIsWrittenAfter) {
  JournalWriter writer(Journal);
  Files.BlockOpens(kJournal);
  writer.Submit(kFirst);
  ASSERT_TRUE(Files.WaitForBlockedOpen(kJournal, kPatience));

  // Submitted from another thread, as the watch does, while the writer waits in the open.
  auto submits = std::async(std::launch::async, [&] {
    writer.Submit(kSecond);
    writer.Submit(kLatest);
  });
  const bool returned = submits.wait_for(kPatience) == std::future_status::ready;
  const bool flushedWhileBlocked = writer.Flush(50ms);
  Files.UnblockOpens(kJournal);
  ASSERT_TRUE(returned) << "Submit waited for the blocked write";
  EXPECT_FALSE(flushedWhileBlocked);

  ASSERT_TRUE(writer.Flush(kPatience));
  EXPECT_EQ(Opens, 2) << "the blocked write, then the latest only: the one in between is skipped";
  EXPECT_EQ(Journal.Read(), kLatest);
}

TEST_F(JournalWriterTest, AFailedWriteIsTriedAgainUntilItGoesThrough) {
  JournalWriter writer(Journal, 5ms);
  FailWrites = true;
  writer.Submit(kFirst);
  EXPECT_FALSE(writer.Flush(50ms));
  FailWrites = false;
  ASSERT_TRUE(writer.Flush(kPatience));
  EXPECT_EQ(Journal.Read(), kFirst);
  EXPECT_GE(Opens, 2);
}

TEST_F(JournalWriterTest, TheLastSnapshotIsWrittenWhenTheWriterGoes) {
  ASSERT_TRUE(Journal.Write(kSecond));
  {
    JournalWriter writer(Journal);
    writer.Submit(kFirst);
    writer.Submit({});  // everything released at exit
  }
  EXPECT_TRUE(Journal.Read().empty());
  EXPECT_EQ(Files.Contents(kJournal), "");

  // A write that keeps failing is tried once more at the end, not for ever.
  FailWrites = true;
  {
    JournalWriter writer(Journal, 1ms);
    writer.Submit(kLatest);
  }
  EXPECT_TRUE(Journal.Read().empty());
}

}  // namespace
}  // namespace kavelin
