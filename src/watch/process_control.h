#pragma once
// Holding, releasing and ending a process by its PID.

#include <cstdint>

#include "platform/processes.h"

namespace kavelin {

// Suspends (bSuspend true) or resumes every thread of the process. A process
// that cannot be opened is left as it is, without a report.
void SuspendOrResume(platform::Processes& processes, std::uint32_t pid, bool bSuspend) noexcept;
// Ends the process with exit code 0; false when it cannot be opened for that.
[[nodiscard]] bool KillProcess(platform::Processes& processes, std::uint32_t pid) noexcept;

}  // namespace kavelin
