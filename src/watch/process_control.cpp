/*
 * Passes suspend, resume and terminate requests for a PID to platform::Processes, dropping the
 * suspend or resume result.
 */
#include "watch/process_control.h"

namespace kavelin {

void SuspendOrResume(platform::Processes& processes, std::uint32_t pid, bool bSuspend) noexcept {
  (void)(bSuspend ? processes.Suspend(pid) : processes.Resume(pid));
}

bool KillProcess(platform::Processes& processes, std::uint32_t pid) noexcept { return processes.Terminate(pid, 0); }

}  // namespace kavelin
