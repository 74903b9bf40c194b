/*
 * Finds the service manager's PID by listing processes and comparing each image path, ASCII
 * case-insensitively, with services.exe in the system folder; any failure or exception gives 0.
 */
#include "watch/service_manager.h"

#include <string>
#include <vector>

#include "common/text.h"
#include "watch/image_path.h"
#include "watch/process_facts.h"

namespace kavelin {

std::uint32_t FindServiceManager(platform::Processes& processes, platform::SystemPaths& paths) noexcept {
  try {
    const std::string systemDir = GetSystemDir(paths);
    std::vector<platform::ProcessEntry> entries;
    if (systemDir.empty() || !processes.ListProcesses(entries)) return 0;
    const std::string expected = systemDir + "\\services.exe";
    for (const platform::ProcessEntry& entry : entries) {
      // The first process whose path matches is returned.
      if (SameAsciiNoCase(GetProcessImagePath(processes, paths, entry.Pid), expected)) return entry.Pid;
    }
  } catch (...) {
  }
  return 0;
}

}  // namespace kavelin
