#pragma once
#include <mutex>

#include "platform/event_log.h"

namespace kavelin::platform::win32 {

// ReportEventW through a handle opened for each source on first use and kept
// for the run (any thread may report); RegisterSource writes the source's key under
// HKLM\SYSTEM\CurrentControlSet\Services\EventLog\Application.
class Win32EventLog final : public EventLog {
 public:
  Win32EventLog() noexcept = default;
  ~Win32EventLog() override;
  Win32EventLog(const Win32EventLog&) = delete;
  Win32EventLog& operator=(const Win32EventLog&) = delete;

  EventLogStatus RegisterSource(const std::string& source, const std::string& messageFile) noexcept override;
  EventLogStatus Report(const std::string& source, EventKind kind, std::uint32_t eventId,
                        const std::vector<std::string>& strings) noexcept override;

 private:
  std::mutex mutex_;        // held while handle_ is opened
  void* handle_ = nullptr;  // HANDLE of RegisterEventSourceW; one source per run
};

}  // namespace kavelin::platform::win32
