#pragma once
// What the watch reads from a live process: its parent, its image path and
// its command line. Every routine gives a fixed value when the fact cannot be
// had, and never reports an error otherwise.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/message_pump.h"
#include "platform/processes.h"
#include "platform/system_paths.h"

namespace kavelin {

// The marker of a path that could not be found and of an empty command line.
inline constexpr std::string_view kNotAvailable = "(n/a)";

// The waits and attempts of WaitForImagePath: about five seconds in all.
inline constexpr int kImagePathExtraAttempts = 50;
inline constexpr std::uint32_t kImagePathWaitMs = 100;

// The longest command line kept, in bytes of the ANSI code page.
inline constexpr std::int32_t kCommandLineBytes = 512;

[[nodiscard]] constexpr bool NtSuccess(platform::NtStatus status) noexcept { return status >= 0; }

// The creator's PID as recorded at creation (it may have ended since); 0 when
// the process cannot be opened, -1 when the query fails.
[[nodiscard]] std::int32_t GetParentPid(platform::Processes& processes, std::uint32_t pid);

// One attempt: the normalised image path, or "(n/a)".
[[nodiscard]] std::string GetProcessImagePath(platform::Processes& processes, platform::SystemPaths& paths,
                                              std::uint32_t pid);
// GetProcessImagePath until it gives a path: at most 51 attempts with a
// message-serving wait of 100 ms between two, then "(n/a)".
[[nodiscard]] std::string WaitForImagePath(platform::Processes& processes, platform::SystemPaths& paths,
                                           platform::MessagePump& pump, std::uint32_t pid);

// The command line in what the ANSI code page can hold of it, cut to 512 bytes
// of that form; the empty text when the process cannot be opened or read;
// "(n/a)" when it is empty.
[[nodiscard]] std::string GetProcessCommandLine(platform::Processes& processes, std::uint32_t pid);

}  // namespace kavelin
