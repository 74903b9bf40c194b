#pragma once
// The system's processes that start programs on others' behalf: the service
// control manager starts a service's program, a service host a COM server's.
// A call of Kavelin's that needs a service or server not yet running waits on
// one of them while it starts that program, which the watch holds (see
// StallRelief).
//
// Thread: the stall relief's, with processes and paths of its own.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/processes.h"
#include "platform/system_paths.h"

namespace kavelin {

class SystemStarters {
 public:
  SystemStarters(platform::Processes& processes, platform::SystemPaths& paths) noexcept
      : processes_(processes), paths_(paths) {}

  // Whether the process runs the service manager or a service host of the
  // system folder. Asks the system for its image name; asks the file system
  // nothing.
  [[nodiscard]] bool StartsForOthers(std::uint32_t pid) noexcept;
  // Whether the process now under pid was made before time: a process made
  // after another cannot have started it, so a parent's PID that a starter
  // has taken since names no starter of that child. True when either time is
  // not known (Wine reports none for a process held before it has started).
  [[nodiscard]] bool MadeBefore(std::uint32_t pid, std::uint64_t time) noexcept;

 private:
  platform::Processes& processes_;
  platform::SystemPaths& paths_;
  std::optional<std::string> systemDir_;
};

}  // namespace kavelin
