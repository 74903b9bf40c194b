// Log.dat as anyone may leave it: every record decodes and encodes back to
// its very bytes, its texts and time read as the log viewer and the pop-up
// show them, and a new decision lands at the record boundary leaving every
// whole record byte for byte.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>

#include "fuzz_check.h"
#include "log/log_record.h"
#include "log/log_store.h"
#include "log/log_text.h"
#include "platform/fake/fake_file_system.h"

namespace {

constexpr const char* kLogPath = "C:\\Kavelin\\Log.dat";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kavelin;
  FuzzedDataProvider input(data, size);
  const auto filter = input.ConsumeIntegral<std::int32_t>();
  const std::string file = input.ConsumeRemainingBytesAsString();
  const std::size_t whole = file.size() / kLogRecordSize * kLogRecordSize;

  LogRecord last;
  for (std::size_t at = 0; at < whole; at += kLogRecordSize) {
    const auto bytes = std::as_bytes(std::span(file.data() + at, kLogRecordSize)).first<kLogRecordSize>();
    const LogRecord record = DecodeLogRecord(bytes);
    for (const std::string& text : {record.ImagePath.Read(), record.CommandLine.Read(), record.ParentPath.Read(),
                                    record.CompanyName.Read(), record.FileDescription.Read()}) {
      (void)text;
    }
    (void)FormatLogTime(record.Time);
    (void)LogOutcomeText(record);
    (void)DecisionPassesFilter(true, filter, record.Mode);
    const LogRecordBytes again = EncodeLogRecord(record);
    KAVELIN_FUZZ_CHECK(std::memcmp(again.data(), bytes.data(), kLogRecordSize) == 0);
    last = record;
  }

  platform::fake::FakeFileSystem files;
  files.PutFile(kLogPath, file, platform::kAttributeReadOnly);
  LogStore store(files, kLogPath);
  store.WriteLog(last);
  const std::string written = files.Contents(kLogPath);
  KAVELIN_FUZZ_CHECK(written.size() == whole + kLogRecordSize);
  KAVELIN_FUZZ_CHECK(written.compare(0, whole, file, 0, whole) == 0);
  std::uint32_t attributes = 0;
  KAVELIN_FUZZ_CHECK(files.GetAttributes(kLogPath, attributes) && (attributes & platform::kAttributeReadOnly) != 0);
  return 0;
}
