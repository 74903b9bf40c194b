#pragma once
// The service control manager's process: services.exe of the system folder.
// A call of Kavelin's that needs a service not yet running waits on it while
// it starts the service's program (see StallRelief).

#include <cstdint>

#include "platform/processes.h"
#include "platform/system_paths.h"

namespace kavelin {

// Its PID; 0 when no such process runs or its path cannot be read.
[[nodiscard]] std::uint32_t FindServiceManager(platform::Processes& processes, platform::SystemPaths& paths) noexcept;

}  // namespace kavelin
