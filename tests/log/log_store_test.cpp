/*
 * Tests LogStore, which appends encoded records to Log.dat and leaves the file read-only after
 * each write. A record whose write fails is held in memory, up to kMostKept records. The next
 * WriteLog or WriteLogs writes held records first and in order, WriteKept retries them alone, and
 * TruncateLogFile empties both the file and the held records. Tests that make opens or writes fail
 * need the fake file system and are skipped without it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "log/log_store.h"
#include "support/scratch_files.h"

namespace kavelin {
namespace {

LogRecord RecordFor(const std::string& path, std::int32_t mode) {
  LogRecord record;
  record.ImagePath.Assign(path);
  record.Mode = static_cast<LogMode>(mode);
  return record;
}

// Records sit back to back, so record i starts at i times the record size.
std::string RecordAt(const std::string& file, std::size_t index) {
  return file.substr(index * kLogRecordSize, kLogRecordSize);
}

std::string Encoded(const LogRecord& record) {
  const LogRecordBytes bytes = EncodeLogRecord(record);
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

class LogStoreTest : public ::testing::Test {
 protected:
  test::ScratchFiles scratch_;
  // Declared after scratch_, so the store is built once the scratch file system exists.
  LogStore store_{scratch_.Files(), scratch_.PathOf("Log.dat")};
};

TEST_F(LogStoreTest, FirstWriteCreatesOneReadOnlyRecord) {
  const LogRecord record = RecordFor("C:\\a.exe", 4);
  store_.WriteLog(record);
  EXPECT_EQ(scratch_.Read("Log.dat"), Encoded(record));
  EXPECT_TRUE(scratch_.IsReadOnly("Log.dat"));
}

TEST_F(LogStoreTest, AppendsToAReadOnlyFileAndLeavesItReadOnly) {
  const LogRecord first = RecordFor("C:\\a.exe", 0), second = RecordFor("C:\\程序.exe", 1);
  store_.WriteLog(first);
  ASSERT_TRUE(scratch_.IsReadOnly("Log.dat"));
  store_.WriteLog(second);
  const std::string file = scratch_.Read("Log.dat");
  ASSERT_EQ(file.size(), 2 * kLogRecordSize);
  EXPECT_EQ(RecordAt(file, 0), Encoded(first));
  EXPECT_EQ(RecordAt(file, 1), Encoded(second));
  EXPECT_TRUE(scratch_.IsReadOnly("Log.dat"));
}

TEST_F(LogStoreTest, PartialTailIsOverwritten) {
  const std::string whole(kLogRecordSize, 'x');
  scratch_.Write("Log.dat", whole + std::string(68, 'y'));
  const LogRecord record = RecordFor("C:\\b.exe", 5);
  store_.WriteLog(record);
  const std::string file = scratch_.Read("Log.dat");
  // 1864 is two 932-byte records: the 68-byte partial tail was written over rather than kept.
  ASSERT_EQ(file.size(), 1864u);
  EXPECT_EQ(RecordAt(file, 0), whole);
  EXPECT_EQ(RecordAt(file, 1), Encoded(record));
}

TEST_F(LogStoreTest, TruncateLeavesAnEmptyReadOnlyFileThatTheNextWriteAppendsTo) {
  store_.WriteLog(RecordFor("C:\\a.exe", 0));
  store_.TruncateLogFile();
  EXPECT_EQ(scratch_.Read("Log.dat"), "");
  EXPECT_TRUE(scratch_.IsReadOnly("Log.dat"));
  store_.WriteLog(RecordFor("C:\\a.exe", 0));
  EXPECT_EQ(scratch_.Read("Log.dat").size(), kLogRecordSize);
  EXPECT_TRUE(scratch_.IsReadOnly("Log.dat"));
}

TEST_F(LogStoreTest, TruncateCreatesAMissingFileReadOnly) {
  store_.TruncateLogFile();
  EXPECT_TRUE(scratch_.Files().PathExists(scratch_.PathOf("Log.dat")));
  EXPECT_EQ(scratch_.Read("Log.dat"), "");
  EXPECT_TRUE(scratch_.IsReadOnly("Log.dat"));
}

// A record the log does not take (another program holds the file, the disk
// is full) is kept and written later, in order: with the next record, or when
// the window tries again; clearing the log clears it too.
TEST_F(LogStoreTest, ARecordTheLogDoesNotTakeIsKeptAndWrittenLaterInOrder) {
  auto* fake = scratch_.Fake();
  // Failures can only be injected through the fake, so the test is skipped on real files.
  if (fake == nullptr) GTEST_SKIP() << "needs the fake file system";
  const LogRecord first = RecordFor("C:\\first.exe", 0), second = RecordFor("C:\\second.exe", 1),
                  third = RecordFor("C:\\third.exe", 2);
  store_.WriteLog(first);
  const std::string before = scratch_.Read("Log.dat");
  const struct Case {
    const char* What;
    platform::fake::FileOperation Fails;
  } cases[] = {{"the file cannot be opened", platform::fake::FileOperation::Open},
               {"the record cannot be written", platform::fake::FileOperation::Write}};
  for (const Case& c : cases) {
    // Each case starts from the file holding only first, so the expected contents after third is
    // written are the same in both cases.
    scratch_.Write("Log.dat", before);
    fake->FailWhen = [&c](platform::fake::FileOperation op, const std::string&) { return op == c.Fails; };
    store_.WriteLog(second);
    // While the failure lasts WriteKept fails too and the record stays held.
    EXPECT_FALSE(store_.WriteKept()) << c.What;
    EXPECT_EQ(store_.Kept(), 1u) << c.What;
    fake->FailWhen = nullptr;
    // The failed attempt leaves the file as it was and still read-only.
    EXPECT_EQ(scratch_.Read("Log.dat"), before) << c.What;
    EXPECT_TRUE(scratch_.IsReadOnly("Log.dat")) << c.What;
    store_.WriteLog(third);  // the kept one goes first
    EXPECT_EQ(scratch_.Read("Log.dat"), Encoded(first) + Encoded(second) + Encoded(third)) << c.What;
    EXPECT_EQ(store_.Kept(), 0u) << c.What;
  }

  fake->FailWhen = [](platform::fake::FileOperation op, const std::string&) {
    return op == platform::fake::FileOperation::Open;
  };
  store_.WriteLog(second);
  fake->FailWhen = nullptr;
  EXPECT_TRUE(store_.WriteKept());  // tried again with nothing new
  // Index 3 because the loop left first, second and third in the file.
  EXPECT_EQ(RecordAt(scratch_.Read("Log.dat"), 3), Encoded(second));

  fake->FailWhen = [](platform::fake::FileOperation op, const std::string&) {
    return op == platform::fake::FileOperation::Write;
  };
  store_.WriteLog(third);
  fake->FailWhen = nullptr;
  // Truncating while third is held drops it as well: nothing stays held and the file is empty.
  store_.TruncateLogFile();
  EXPECT_EQ(store_.Kept(), 0u);
  EXPECT_EQ(scratch_.Read("Log.dat"), "");
}

// Many decisions made together go to the log in one opening of the file,
// after what was kept, in order; when the log does not take them, all are kept.
TEST_F(LogStoreTest, ManyRecordsAreWrittenAtOnceAfterTheKeptOnesOrKeptTogether) {
  auto* fake = scratch_.Fake();
  if (fake == nullptr) GTEST_SKIP() << "needs the fake file system";
  const LogRecord kept = RecordFor("C:\\kept.exe", 0);
  fake->FailWhen = [](platform::fake::FileOperation op, const std::string&) {
    return op == platform::fake::FileOperation::Open;
  };
  store_.WriteLog(kept);
  fake->FailWhen = nullptr;
  std::vector<LogRecord> many;
  many.reserve(3);
  for (int i = 0; i < 3; ++i) many.push_back(RecordFor("C:\\many" + std::to_string(i) + ".exe", 1));
  int opens = 0;
  // Counts opens without failing any of them.
  fake->FailWhen = [&opens](platform::fake::FileOperation op, const std::string&) {
    opens += op == platform::fake::FileOperation::Open ? 1 : 0;
    return false;
  };
  store_.WriteLogs(many);
  fake->FailWhen = nullptr;
  EXPECT_EQ(opens, 2);  // the kept one, then the three together
  EXPECT_EQ(scratch_.Read("Log.dat"), Encoded(kept) + Encoded(many[0]) + Encoded(many[1]) + Encoded(many[2]));
  EXPECT_TRUE(scratch_.IsReadOnly("Log.dat"));

  fake->FailWhen = [](platform::fake::FileOperation op, const std::string&) {
    return op == platform::fake::FileOperation::Write;
  };
  store_.WriteLogs(many);
  fake->FailWhen = nullptr;
  // With writes failing all three are held together; WriteKept then adds them to the four records
  // already written, making seven.
  EXPECT_EQ(store_.Kept(), 3u);
  EXPECT_TRUE(store_.WriteKept());
  EXPECT_EQ(scratch_.Read("Log.dat").size(), 7 * kLogRecordSize);
}

// Past the bound the oldest kept record gives way: the log never takes more
// memory than that however long it stays closed.
TEST_F(LogStoreTest, TheKeptRecordsAreBounded) {
  auto* fake = scratch_.Fake();
  if (fake == nullptr) GTEST_SKIP() << "needs the fake file system";
  fake->FailWhen = [](platform::fake::FileOperation op, const std::string&) {
    return op == platform::fake::FileOperation::Open;
  };
  for (std::size_t i = 0; i <= LogStore::kMostKept; ++i) store_.WriteLog(RecordFor("C:\\" + std::to_string(i), 0));
  EXPECT_EQ(store_.Kept(), LogStore::kMostKept);
  fake->FailWhen = nullptr;
  EXPECT_TRUE(store_.WriteKept());
  const std::string file = scratch_.Read("Log.dat");
  ASSERT_EQ(file.size(), LogStore::kMostKept * kLogRecordSize);
  // The file starts at C:\1: C:\0, held first, gave way when the bound was passed.
  EXPECT_EQ(RecordAt(file, 0), Encoded(RecordFor("C:\\1", 0)));  // the first gave way
}

}  // namespace
}  // namespace kavelin
