#pragma once
// Settings an administrator sets by Group Policy: DWORD values of the policy
// key named like the keys of Set.ini's [Set] section. They override what
// Set.ini holds, for the whole run, and the settings dialog shows them
// disabled.
//
// Install is Kavelin's own first-run mark and AutoStartup shows what is
// registered with the system, which a value cannot make true: neither is
// taken from policy (an administrator starts programs at logon with policy
// of its own).

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "settings/settings.h"

namespace kavelin {

inline constexpr std::array<std::string_view, 9> kPolicySettingNames = {
    "Protect", "Logger", "LoggerType", "ShowMessage", "MessageType", "Sound", "Minimize", "MonLocate", "LargeShow"};

// By the name as kPolicySettingNames spells it.
using SettingOverrides = std::map<std::string, std::int32_t, std::less<>>;

// The name as kPolicySettingNames spells it when name is one of them (any
// case, as the registry matches names), else empty.
[[nodiscard]] std::string_view PolicySettingName(std::string_view name) noexcept;

// settings with every override put in, as Set.ini's value of that name would be read.
[[nodiscard]] Settings WithOverrides(Settings settings, const SettingOverrides& overrides);

// The settings again after the policy changed during a run: a setting the
// policy no longer sets goes back to fromFile's (Set.ini's at the start), one
// it sets now takes its value. Protect is left alone: protection is the
// switch's, and policy keeps it on through ProtectionLocked instead.
[[nodiscard]] Settings ReapplyOverrides(const Settings& current, const Settings& fromFile,
                                        const SettingOverrides& before, const SettingOverrides& after);

// Whether policy sets the setting name (as kPolicySettingNames spells it).
[[nodiscard]] inline bool IsOverridden(const SettingOverrides& overrides, std::string_view name) {
  return overrides.find(name) != overrides.end();
}

}  // namespace kavelin
