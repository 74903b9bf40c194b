#pragma once
// The one place a decision becomes a record: it is written to Log.dat when
// the log's filter lets it through and announced in the pop-up when the
// message filter does. Each record is built afresh from the decision's own
// facts, so nothing of an earlier decision can show in a later one.

#include <cstdint>
#include <span>
#include <string_view>

#include "log/log_record.h"
#include "log/log_store.h"
#include "notify/info_announcer.h"
#include "platform/clock.h"
#include "settings/settings.h"

namespace kavelin {

// The facts of a decided process that its record keeps.
struct DecidedProcess {
  std::string_view ImagePath;
  std::string_view CommandLine;
  std::string_view ParentPath;
  std::string_view CompanyName;
  std::string_view FileDescription;
  // The hashes the decision was made by, for the event log; empty when not read.
  std::string_view Md5{};
  std::string_view Sha256{};
  std::string_view ParentMd5{};
};

// The record of one decision. detail: the trust scope of UserTrust, 1 when
// the parent was ended with a block or ban, 0 otherwise.
[[nodiscard]] LogRecord DecisionRecord(const DecidedProcess& process, const platform::SystemTime& time, LogMode mode,
                                       std::int32_t detail);

class DecisionRecorder {
 public:
  // settings are read at every decision, so changes made meanwhile count.
  DecisionRecorder(const Settings& settings, LogStore& log, InfoAnnouncer& info) noexcept
      : settings_(settings), log_(log), info_(info) {}

  // Logs and announces the decision as the settings let it; what is logged
  // is also reported to the event log when the log store reports there.
  void Record(const DecidedProcess& process, const platform::SystemTime& time, LogMode mode, std::int32_t detail = 0);
  // Many decisions made at once: those the log takes are written together
  // (and reported to the event log, each with its process's hashes), and
  // only the last the pop-up takes is announced (one for each of thousands
  // would keep the screen busy long after they are gone).
  void RecordMany(std::span<const DecidedProcess> processes, const platform::SystemTime& time,
                  std::span<const LogMode> modes, std::int32_t detail = 0);

 private:
  const Settings& settings_;
  LogStore& log_;
  InfoAnnouncer& info_;
};

}  // namespace kavelin
