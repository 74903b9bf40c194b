#include "log/log_store.h"

#include <span>

#include "common/file_exists.h"

namespace kavelin {

LogStore::LogStore(platform::FileSystem& files, std::string logPath) : files_(files), logPath_(std::move(logPath)) {}

void LogStore::WriteLog(const LogRecord& record) noexcept {
  // Each step is tried even when the one before failed, so an existing file
  // gets its read-only attribute back whatever happened in between.
  if (FileExists(files_, logPath_)) (void)files_.SetAttributes(logPath_, platform::kAttributesNormal);
  if (auto file = files_.Open(logPath_, platform::FileAccess::ReadWrite, platform::FileCreation::OpenAlways)) {
    std::uint64_t length = 0;
    // Without the length the append position is unknown: writing anyway could
    // overwrite the first record, so the record is dropped instead.
    if (file->Size(length)) {
      const std::uint64_t offset = (length / kLogRecordSize) * kLogRecordSize;
      const LogRecordBytes bytes = EncodeLogRecord(record);
      (void)file->WriteAt(offset, std::span<const std::byte>(bytes));
    }
  }
  // Only a file gets the attribute: a folder that took the name stays as it is.
  if (FileExists(files_, logPath_)) (void)files_.SetAttributes(logPath_, platform::kAttributeReadOnly);
}

void LogStore::TruncateLogFile() noexcept {
  (void)files_.SetAttributes(logPath_, platform::kAttributesNormal);
  (void)files_.Open(logPath_, platform::FileAccess::Write, platform::FileCreation::CreateAlways);
  // An empty log is read-only too, like the file between any two writes.
  if (FileExists(files_, logPath_)) (void)files_.SetAttributes(logPath_, platform::kAttributeReadOnly);
}

}  // namespace kavelin
