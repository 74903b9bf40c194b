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
  test::ScratchFiles scratch;
  LogStore store{scratch.Files(), scratch.PathOf("Log.dat")};
};

TEST_F(LogStoreTest, FirstWriteCreatesOneReadOnlyRecord) {
  const LogRecord record = RecordFor("C:\\a.exe", 4);
  store.WriteLog(record);
  EXPECT_EQ(scratch.Read("Log.dat"), Encoded(record));
  EXPECT_TRUE(scratch.IsReadOnly("Log.dat"));
}

TEST_F(LogStoreTest, AppendsToAReadOnlyFileAndLeavesItReadOnly) {
  const LogRecord first = RecordFor("C:\\a.exe", 0), second = RecordFor("C:\\程序.exe", 1);
  store.WriteLog(first);
  ASSERT_TRUE(scratch.IsReadOnly("Log.dat"));
  store.WriteLog(second);
  const std::string file = scratch.Read("Log.dat");
  ASSERT_EQ(file.size(), 2 * kLogRecordSize);
  EXPECT_EQ(RecordAt(file, 0), Encoded(first));
  EXPECT_EQ(RecordAt(file, 1), Encoded(second));
  EXPECT_TRUE(scratch.IsReadOnly("Log.dat"));
}

TEST_F(LogStoreTest, PartialTailIsOverwritten) {
  const std::string whole(kLogRecordSize, 'x');
  scratch.Write("Log.dat", whole + std::string(68, 'y'));
  const LogRecord record = RecordFor("C:\\b.exe", 5);
  store.WriteLog(record);
  const std::string file = scratch.Read("Log.dat");
  ASSERT_EQ(file.size(), 1864u);
  EXPECT_EQ(RecordAt(file, 0), whole);
  EXPECT_EQ(RecordAt(file, 1), Encoded(record));
}

TEST_F(LogStoreTest, TruncateLeavesAnEmptyReadOnlyFileThatTheNextWriteAppendsTo) {
  store.WriteLog(RecordFor("C:\\a.exe", 0));
  store.TruncateLogFile();
  EXPECT_EQ(scratch.Read("Log.dat"), "");
  EXPECT_TRUE(scratch.IsReadOnly("Log.dat"));
  store.WriteLog(RecordFor("C:\\a.exe", 0));
  EXPECT_EQ(scratch.Read("Log.dat").size(), kLogRecordSize);
  EXPECT_TRUE(scratch.IsReadOnly("Log.dat"));
}

TEST_F(LogStoreTest, TruncateCreatesAMissingFileReadOnly) {
  store.TruncateLogFile();
  EXPECT_TRUE(scratch.Files().PathExists(scratch.PathOf("Log.dat")));
  EXPECT_EQ(scratch.Read("Log.dat"), "");
  EXPECT_TRUE(scratch.IsReadOnly("Log.dat"));
}

TEST_F(LogStoreTest, FailedOpenLosesOnlyTheNewRecordAndKeepsReadOnly) {
  auto* fake = scratch.Fake();
  if (fake == nullptr) GTEST_SKIP() << "needs the fake file system";
  store.WriteLog(RecordFor("C:\\first.exe", 0));
  const std::string before = scratch.Read("Log.dat");
  fake->FailWhen = [](platform::fake::FileOperation op, const std::string&) {
    return op == platform::fake::FileOperation::Open;
  };
  store.WriteLog(RecordFor("C:\\second.exe", 0));
  fake->FailWhen = nullptr;
  EXPECT_EQ(scratch.Read("Log.dat"), before);
  EXPECT_TRUE(scratch.IsReadOnly("Log.dat"));
}

}  // namespace
}  // namespace kavelin
