#pragma once
// The start event of the kernel's process trace, read from the bytes the
// provider wrote. They come from outside Kavelin (the system, a damaged or
// foreign session): every field is read within the bytes given, a name
// without its terminating NUL ends where the bytes end, and anything that
// does not fit gives no event.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace kavelin {

// The event's identifier for a process start.
inline constexpr std::uint16_t kProcessStartEventId = 1;
// The longest image name kept, in 16-bit units (the longest path Windows names).
inline constexpr std::size_t kTraceNameUnits = 32767;

struct ProcessStartEvent {
  std::uint32_t Pid = 0;
  std::uint64_t CreationTime = 0;  // FILETIME units; with the PID it names the process
  std::uint32_t ParentPid = 0;     // the parent the process names, as recorded
  std::uint32_t SessionId = 0;
  std::uint32_t CreatorPid = 0;  // from the event's header: the process that made it
  std::string ImageName;         // as the kernel names it ("\Device\HarddiskVolume2\..."), WTF-8
};

// The start of a process from one event: its identifier, its version (0 to 2
// share one layout but for a Flags field from version 1 on; version 3 and later
// add sequence numbers and the token's facts before the name) and its bytes.
// Nothing for another event, or for bytes too short for the fields before the name.
[[nodiscard]] std::optional<ProcessStartEvent> ReadProcessStart(std::uint16_t id, std::uint8_t version,
                                                                std::uint32_t creatorPid,
                                                                std::span<const std::byte> data);

}  // namespace kavelin
