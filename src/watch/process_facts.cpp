#include "watch/process_facts.h"

#include "common/text.h"
#include "ui/ansi_text.h"
#include "watch/image_path.h"

namespace kavelin {

std::int32_t GetParentPid(platform::Processes& processes, std::uint32_t pid) {
  platform::NtStatus status = 0;
  std::uint32_t parentPid = 0;
  if (!processes.QueryParentPid(pid, status, parentPid)) return 0;
  if (!NtSuccess(status)) return -1;
  return static_cast<std::int32_t>(parentPid);
}

std::string GetProcessImagePath(platform::Processes& processes, platform::SystemPaths& paths, std::uint32_t pid) {
  // The image name is known from creation on; the loader data, the older
  // source, only once the process runs.
  std::string path;
  if (!processes.QueryImageName(pid, path) && !processes.QueryMainModulePath(pid, path)) {
    return std::string(kNotAvailable);
  }
  path = CutAtNul(path);
  if (path.empty()) return std::string(kNotAvailable);
  return NormalizeImagePath(paths, std::move(path));
}

std::string WaitForImagePath(platform::Processes& processes, platform::SystemPaths& paths, platform::MessagePump& pump,
                             std::uint32_t pid) {
  std::string path = GetProcessImagePath(processes, paths, pid);
  for (int waits = 0; path == kNotAvailable; ++waits) {
    if (waits == kImagePathExtraAttempts) return path;
    pump.PumpWait(kImagePathWaitMs);
    path = GetProcessImagePath(processes, paths, pid);
  }
  return path;
}

std::string GetProcessCommandLine(platform::Processes& processes, std::uint32_t pid) {
  std::string commandLine;
  if (!processes.ReadCommandLine(pid, commandLine)) return {};
  // Through the code page and back: characters it lacks become '?', as in
  // every other text Kavelin keeps in its files.
  commandLine = AnsiLeft(CutAtNul(commandLine), kCommandLineBytes);
  if (commandLine.empty()) return std::string(kNotAvailable);
  return commandLine;
}

}  // namespace kavelin
