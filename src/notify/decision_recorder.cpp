#include "notify/decision_recorder.h"

#include <vector>

namespace kavelin {

LogRecord DecisionRecord(const DecidedProcess& process, const platform::SystemTime& time, LogMode mode,
                         std::int32_t detail) {
  LogRecord record{};
  record.ImagePath.Assign(process.ImagePath);
  record.CommandLine.Assign(process.CommandLine);
  record.ParentPath.Assign(process.ParentPath);
  record.Time = time;
  record.CompanyName.Assign(process.CompanyName);
  record.FileDescription.Assign(process.FileDescription);
  record.Mode = mode;
  record.Detail = detail;
  return record;
}

void DecisionRecorder::Record(const DecidedProcess& process, const platform::SystemTime& time, LogMode mode,
                              std::int32_t detail) {
  const bool logged = DecisionPassesFilter(settings_.Logger, settings_.LoggerType, mode);
  const bool shown = DecisionPassesFilter(settings_.ShowMessage, settings_.MessageType, mode);
  if (!logged && !shown) return;
  const LogRecord record = DecisionRecord(process, time, mode, detail);
  if (logged) log_.WriteLog(record);
  if (shown) info_.ShowInfo(record);
}

void DecisionRecorder::RecordMany(std::span<const LogRecord> records) {
  std::vector<LogRecord> logged;
  const LogRecord* shown = nullptr;
  for (const LogRecord& record : records) {
    if (DecisionPassesFilter(settings_.Logger, settings_.LoggerType, record.Mode)) logged.push_back(record);
    if (DecisionPassesFilter(settings_.ShowMessage, settings_.MessageType, record.Mode)) shown = &record;
  }
  log_.WriteLogs(logged);
  if (shown != nullptr) info_.ShowInfo(*shown);
}

}  // namespace kavelin
