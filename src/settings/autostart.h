#pragma once
// Starting with Windows: one value under the machine's Run key that starts
// this executable with "/Min". Nothing reads it back; the setting AutoStartup
// is what the program believes.

#include <string>

#include "platform/module_info.h"
#include "platform/registry.h"

namespace kavelin {

inline constexpr const char* kRunKeyPath = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";

// The full path of the running executable; empty when it cannot be had.
[[nodiscard]] std::string GetExePath(platform::ModuleInfo& module);

// The Run value's data: the quoted path, then " /Min".
[[nodiscard]] std::string AutoStartupCommand(const std::string& exePath);

// true writes the entry (created or rewritten with the current path), false
// deletes it. True when the final registry call succeeded; deleting an entry
// that is not there, or writing without the right to, gives false.
bool SetAutoStartup(platform::Registry& registry, platform::ModuleInfo& module, bool bOn);

// Whether the Run value is there and starts this executable, read back with
// read access only. Asked when a change failed, so that AutoStartup can say
// what really happens at the next logon.
[[nodiscard]] bool AutoStartupRegistered(platform::Registry& registry, platform::ModuleInfo& module);

}  // namespace kavelin
