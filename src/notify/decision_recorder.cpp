/*
 * Builds log records from decided processes and passes each on to the log store, the event reports
 * and the pop-up as the settings' filters allow. Record handles a single decision. RecordMany
 * handles a batch, writing every logged record in a single WriteLogs call and announcing only the
 * last one that passes the message filter. The log filter and the message filter are checked
 * separately for each mode, so a decision may be logged, shown, both or neither.
 */
#include "notify/decision_recorder.h"

#include <optional>
#include <vector>

#include "log/decision_events.h"

namespace kavelin {

LogRecord DecisionRecord(const DecidedProcess& process, const platform::SystemTime& time, LogMode mode,
                         std::int32_t detail) {
  // Value-initialised, so any field not assigned below starts empty or zero.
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
  // When neither filter passes, no record is built at all.
  if (!logged && !shown) return;
  const LogRecord record = DecisionRecord(process, time, mode, detail);
  if (logged) {
    log_.WriteLog(record);
    if (DecisionEvents* events = log_.DecisionReports()) {
      // The hashes are copied into owned strings, and the fourth field is left empty.
      events->Report(record,
                     {std::string(process.Md5), std::string(process.Sha256), std::string(process.ParentMd5), {}});
    }
  }
  if (shown) info_.ShowInfo(record);
}

void DecisionRecorder::RecordMany(std::span<const DecidedProcess> processes, const platform::SystemTime& time,
                                  std::span<const LogMode> modes, std::int32_t detail) {
  std::vector<LogRecord> logged;
  std::vector<const DecidedProcess*> loggedProcesses;
  std::optional<LogRecord> shown;
  // Stops at the shorter of the two spans, so extra processes or modes are ignored.
  for (std::size_t i = 0; i < processes.size() && i < modes.size(); ++i) {
    const bool log = DecisionPassesFilter(settings_.Logger, settings_.LoggerType, modes[i]);
    const bool show = DecisionPassesFilter(settings_.ShowMessage, settings_.MessageType, modes[i]);
    if (!log && !show) continue;
    LogRecord record = DecisionRecord(processes[i], time, modes[i], detail);
    // Each later shown record overwrites the earlier one, leaving the last.
    if (show) shown = record;
    if (log) {
      logged.push_back(record);
      // Kept in step with logged, so index i pairs a record with the hashes of its own process.
      // The pointers point into processes and are used only within this call.
      loggedProcesses.push_back(&processes[i]);
    }
  }
  log_.WriteLogs(logged);
  if (DecisionEvents* events = log_.DecisionReports()) {
    for (std::size_t i = 0; i < logged.size(); ++i) {
      const DecidedProcess& process = *loggedProcesses[i];
      // Reports run after WriteLogs, in the same order as the records were written.
      events->Report(logged[i],
                     {std::string(process.Md5), std::string(process.Sha256), std::string(process.ParentMd5), {}});
    }
  }
  if (shown) info_.ShowInfo(*shown);
}

}  // namespace kavelin
