#include "notify/decision_recorder.h"

#include "log/decision_events.h"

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
  if (logged) {
    log_.WriteLog(record);
    if (DecisionEvents* events = log_.DecisionReports()) {
      events->Report(record,
                     {std::string(process.Md5), std::string(process.Sha256), std::string(process.ParentMd5), {}});
    }
  }
  if (shown) info_.ShowInfo(record);
}

}  // namespace kavelin
