#pragma once
// PidList: a list of process IDs as one text, each PID written as its decimal
// digits between two NUL characters ("\0" "4" "\0" "\0" "368" "\0"). The
// enclosing NULs keep 12 from matching inside 112 or 120.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/processes.h"

namespace kavelin {

// True when NUL, digits, NUL occurs in the list.
[[nodiscard]] bool PidListContains(std::string_view list, std::string_view digits);
// Adds NUL, the PID in decimal, NUL at the end.
void PidListAppend(std::string& list, std::uint32_t pid);
// The decimal texts of the list, in order: the first and last character are
// dropped and the rest split at every pair of NULs. Empty list, no entries.
[[nodiscard]] std::vector<std::string> SplitPidList(std::string_view list);

// Every running process but the idle one (PID 0), in the system's order;
// the empty text when the process table cannot be read.
[[nodiscard]] std::string GetPidList(platform::Processes& processes);

}  // namespace kavelin
