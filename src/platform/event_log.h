#pragma once
// The system's event log, as Kavelin reports its decisions to it.

#include <cstdint>
#include <string>
#include <vector>

namespace kavelin::platform {

enum class EventKind : std::uint8_t { Information, Warning };

// A Win32 error code; kEventLogSuccess (ERROR_SUCCESS) when the call worked.
using EventLogStatus = std::int32_t;
inline constexpr EventLogStatus kEventLogSuccess = 0;

class EventLog {
 public:
  virtual ~EventLog() = default;
  // Makes source known to the Application log, its messages in the resources
  // of messageFile (a full path). Needs an administrator's rights.
  [[nodiscard]] virtual EventLogStatus RegisterSource(const std::string& source,
                                                      const std::string& messageFile) noexcept = 0;
  // Reports one event of source to the Application log; strings fill the
  // message's %1, %2 ... in order.
  [[nodiscard]] virtual EventLogStatus Report(const std::string& source, EventKind kind, std::uint32_t eventId,
                                              const std::vector<std::string>& strings) noexcept = 0;
};

}  // namespace kavelin::platform
