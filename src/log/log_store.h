#pragma once
// Log.dat: the decisions, as records of 932 bytes, appended only. The file is
// read-only between writes; every operation opens it, works and closes it.

#include <cstddef>
#include <deque>
#include <span>
#include <string>

#include "log/log_record.h"
#include "platform/file_system.h"

namespace kavelin {

class DecisionEvents;

class LogStore {
 public:
  LogStore(platform::FileSystem& files, std::string logPath);

  // At most this many records wait for the log to take them (about 1 MB);
  // past that the oldest is dropped, and that is noted.
  static constexpr std::size_t kMostKept = 1000;

  // Appends the record just past the last whole one, so a partial record left
  // by an interrupted write is overwritten. A record the log does not take
  // (another program holds the file, the disk is full) is kept and written,
  // in order, before the next one or by WriteKept. A failure is noted, not
  // reported.
  void WriteLog(const LogRecord& record) noexcept;
  // Appends many at once, in one write of the file: a thousand decisions
  // made together cost one opening of Log.dat, not a thousand. What the log
  // does not take is kept as by WriteLog.
  void WriteLogs(std::span<const LogRecord> records) noexcept;
  // Writes the records kept from writes that failed; true when none is left.
  bool WriteKept() noexcept;
  [[nodiscard]] std::size_t Kept() const noexcept { return kept_.size(); }
  // The file steps of clearing the log: attributes to normal, file cut to zero
  // length (created when missing), read-only again. What was kept goes with
  // the rest. A failure is noted, not reported.
  void TruncateLogFile() noexcept;

  [[nodiscard]] const std::string& LogPath() const noexcept { return logPath_; }

  // Where the decisions logged are reported as well (the Windows event log);
  // nullptr, as at the start, for nowhere. Set once, before any decision.
  void ReportDecisionsTo(DecisionEvents* events) noexcept { events_ = events; }
  [[nodiscard]] DecisionEvents* DecisionReports() const noexcept { return events_; }

 private:
  DecisionEvents* events_ = nullptr;
  bool WriteKeptNoting(bool noteFailure) noexcept;
  // True when the record is in the file.
  bool WriteOne(const LogRecord& record, bool noteFailure) noexcept;
  // Appends the encoded records (whole ones) in one write.
  bool WriteBytes(std::span<const std::byte> bytes, bool noteFailure) noexcept;
  void Keep(const LogRecord& record);

  platform::FileSystem& files_;
  std::string logPath_;
  std::deque<LogRecord> kept_;  // oldest first
};

}  // namespace kavelin
