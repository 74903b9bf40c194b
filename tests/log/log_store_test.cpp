#include <gtest/gtest.h>

#include <string>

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

TEST_F(LogStoreTest, FailedOpenLosesOnlyTheNewRecordAndKeepsReadOnly) {
  auto* fake = scratch_.Fake();
  if (fake == nullptr) GTEST_SKIP() << "needs the fake file system";
  store_.WriteLog(RecordFor("C:\\first.exe", 0));
  const std::string before = scratch_.Read("Log.dat");
  fake->FailWhen = [](platform::fake::FileOperation op, const std::string&) {
    return op == platform::fake::FileOperation::Open;
  };
  store_.WriteLog(RecordFor("C:\\second.exe", 0));
  fake->FailWhen = nullptr;
  EXPECT_EQ(scratch_.Read("Log.dat"), before);
  EXPECT_TRUE(scratch_.IsReadOnly("Log.dat"));
}

}  // namespace
}  // namespace kavelin
