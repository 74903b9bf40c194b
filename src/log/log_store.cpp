#include "log/log_store.h"

#include <span>
#include <vector>

#include "common/diagnostics.h"
#include "common/file_exists.h"
#include "platform/this_thread.h"

namespace kavelin {
namespace {

// The first of a write's steps that failed, and the system's code for it: the
// steps after it usually fail for the same reason, so only it is noted.
class FirstFailure {
 public:
  void Failed(const char* what) noexcept {
    if (what_ != nullptr) return;
    error_ = platform::LastSystemError();
    what_ = what;
  }
  void NoteIfAny(const std::string& path) const noexcept {
    if (what_ != nullptr) diagnostics::Note({.Source = "log", .What = what_, .Path = path, .SystemError = error_});
  }

 private:
  const char* what_ = nullptr;
  std::uint32_t error_ = 0;
};

}  // namespace

LogStore::LogStore(platform::FileSystem& files, std::string logPath) : files_(files), logPath_(std::move(logPath)) {}

void LogStore::WriteLog(const LogRecord& record) noexcept {
  try {
    if (kept_.size() >= kMostKept) {
      kept_.pop_front();
      diagnostics::Note(
          {.Source = "log", .What = "too many records wait for the log: the oldest is dropped", .Path = logPath_});
    }
    kept_.push_back(record);
  } catch (...) {
    // No room to keep it: written now or never.
    (void)WriteOne(record, true);
    return;
  }
  (void)WriteKeptNoting(true);
}

// Tried again every few seconds while the log does not take them: only the
// failure of a write that comes with a new record is noted.
bool LogStore::WriteKept() noexcept { return WriteKeptNoting(false); }

bool LogStore::WriteKeptNoting(bool noteFailure) noexcept {
  while (!kept_.empty()) {
    if (!WriteOne(kept_.front(), noteFailure)) return false;
    kept_.pop_front();
  }
  return true;
}

bool LogStore::WriteOne(const LogRecord& record, bool noteFailure) noexcept {
  const LogRecordBytes bytes = EncodeLogRecord(record);
  return WriteBytes(std::span<const std::byte>(bytes), noteFailure);
}

void LogStore::Keep(const LogRecord& record) {
  if (kept_.size() >= kMostKept) {
    kept_.pop_front();
    diagnostics::Note(
        {.Source = "log", .What = "too many records wait for the log: the oldest is dropped", .Path = logPath_});
  }
  kept_.push_back(record);
}

void LogStore::WriteLogs(std::span<const LogRecord> records) noexcept {
  if (records.empty()) return;
  // Those kept from before go first, so that the log stays in order.
  if (!WriteKeptNoting(true)) {
    for (const LogRecord& record : records) WriteLog(record);
    return;
  }
  try {
    std::vector<std::byte> bytes;
    bytes.reserve(records.size() * kLogRecordSize);
    for (const LogRecord& record : records) {
      const LogRecordBytes encoded = EncodeLogRecord(record);
      bytes.insert(bytes.end(), encoded.begin(), encoded.end());
    }
    if (WriteBytes(bytes, true)) return;
    for (const LogRecord& record : records) Keep(record);
  } catch (...) {
    // No room for them together: one by one, each kept when not taken.
    for (const LogRecord& record : records) WriteLog(record);
  }
}

bool LogStore::WriteBytes(std::span<const std::byte> bytes, bool noteFailure) noexcept {
  bool written = false;
  // Each step is tried even when the one before failed, so an existing file
  // gets its read-only attribute back whatever happened in between. Only the
  // first failure is noted: the steps after it fail for the same reason.
  FirstFailure failure;
  const auto fail = [&failure](const char* what) { failure.Failed(what); };
  if (FileExists(files_, logPath_) && !files_.SetAttributes(logPath_, platform::kAttributesNormal)) {
    fail("lifting the log's read-only attribute failed");
  }
  if (auto file = files_.Open(logPath_, platform::FileAccess::ReadWrite, platform::FileCreation::OpenAlways)) {
    std::uint64_t length = 0;
    // Without the length the append position is unknown: writing anyway could
    // overwrite the first record, so the record is kept instead.
    if (!file->Size(length)) {
      fail("reading the log's length failed: the record is kept for the next write");
    } else {
      const std::uint64_t offset = (length / kLogRecordSize) * kLogRecordSize;
      written = file->WriteAt(offset, bytes);
      if (!written) fail("writing a log record failed: kept for the next write");
    }
  } else {
    fail("opening the log to write a record failed: kept for the next write");
  }
  // Only a file gets the attribute: a folder that took the name stays as it is.
  if (FileExists(files_, logPath_) && !files_.SetAttributes(logPath_, platform::kAttributeReadOnly)) {
    fail("making the log read-only again failed");
  }
  if (noteFailure) failure.NoteIfAny(logPath_);
  return written;
}

void LogStore::TruncateLogFile() noexcept {
  kept_.clear();
  FirstFailure failure;
  const auto fail = [&failure](const char* what) { failure.Failed(what); };
  // A missing log has no attribute to lift: the open below creates it.
  if (!files_.SetAttributes(logPath_, platform::kAttributesNormal) && FileExists(files_, logPath_)) {
    fail("lifting the log's read-only attribute failed");
  }
  if (!files_.Open(logPath_, platform::FileAccess::Write, platform::FileCreation::CreateAlways)) {
    fail("clearing the log failed");
  }
  // An empty log is read-only too, like the file between any two writes.
  if (FileExists(files_, logPath_) && !files_.SetAttributes(logPath_, platform::kAttributeReadOnly)) {
    fail("making the log read-only again failed");
  }
  failure.NoteIfAny(logPath_);
}

}  // namespace kavelin
