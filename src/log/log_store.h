#pragma once
// Log.dat: the decisions, as records of 932 bytes, appended only. The file is
// read-only between writes; every operation opens it, works and closes it.

#include <string>

#include "log/log_record.h"
#include "platform/file_system.h"

namespace kavelin {

class LogStore {
 public:
  LogStore(platform::FileSystem& files, std::string logPath);

  // Appends the record just past the last whole one, so a partial record left
  // by an interrupted write is overwritten. A failure is noted, not reported.
  void WriteLog(const LogRecord& record) noexcept;
  // The file steps of clearing the log: attributes to normal, file cut to zero
  // length (created when missing), read-only again. A failure is noted, not reported.
  void TruncateLogFile() noexcept;

  [[nodiscard]] const std::string& LogPath() const noexcept { return logPath_; }

 private:
  platform::FileSystem& files_;
  std::string logPath_;
};

}  // namespace kavelin
