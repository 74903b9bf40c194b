/*
 * Builds, searches and splits the NUL-fenced PID text: GetPidList fills it with PidListAppend from
 * the process table, and the other two read it back.
 */
#include "watch/pid_list.h"

namespace kavelin {

bool PidListContains(std::string_view list, std::string_view digits) {
  std::string entry;
  entry.reserve(digits.size() + 2);
  entry.push_back('\0');
  entry.append(digits);
  entry.push_back('\0');
  return list.find(entry) != std::string_view::npos;
}

void PidListAppend(std::string& list, std::uint32_t pid) {
  list.push_back('\0');
  list.append(std::to_string(pid));
  list.push_back('\0');
}

std::vector<std::string> SplitPidList(std::string_view list) {
  std::vector<std::string> entries;
  // Under two characters no fenced entry fits; dropping the outer NULs turns "\0" "4" "\0" "\0"
  // "368" "\0" into "4\0\0368", which splits into "4" and "368".
  if (list.size() < 2) return entries;
  std::string_view rest = list.substr(1, list.size() - 2);
  constexpr std::string_view kSeparator("\0\0", 2);
  for (;;) {
    const std::size_t at = rest.find(kSeparator);
    // With at at npos, substr takes the rest, so the last entry is kept.
    entries.emplace_back(rest.substr(0, at));
    if (at == std::string_view::npos) break;
    rest.remove_prefix(at + kSeparator.size());
  }
  return entries;
}

std::string GetPidList(platform::Processes& processes) {
  std::vector<platform::ProcessEntry> running;
  if (!processes.ListProcesses(running)) return {};
  std::string list;
  for (const platform::ProcessEntry& entry : running) {
    if (entry.Pid != 0) PidListAppend(list, entry.Pid);
  }
  return list;
}

}  // namespace kavelin
