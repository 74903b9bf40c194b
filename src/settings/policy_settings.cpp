/*
 * Matches names against the policy settings and puts policy values into Settings. WithOverrides
 * applies a set of overrides; ReapplyOverrides first puts Set.ini's values back for names the
 * policy no longer sets, then applies the new set.
 */
#include "settings/policy_settings.h"

#include "common/text.h"

namespace kavelin {
std::string_view PolicySettingName(std::string_view name) noexcept {
  for (const std::string_view known : kPolicySettingNames) {
    // Returns the list's own spelling, so "protect" gives "Protect", the key the override map is
    // searched by.
    if (SameAsciiNoCase(known, name)) return known;
  }
  return {};
}

Settings ReapplyOverrides(const Settings& current, const Settings& fromFile, const SettingOverrides& before,
                          const SettingOverrides& after) {
  // Protect is saved here and put back last, so neither Set.ini nor the new policy changes it.
  const bool protect = current.Protect;
  Settings restored = current;
  const Settings fileValues = fromFile;
  const auto restore = [&](std::string_view name, auto Settings::*member) {
    // Only a setting set before and not after goes back to the file's value; one set both times is
    // overwritten by the new value below.
    if (IsOverridden(before, name) && !IsOverridden(after, name)) restored.*member = fileValues.*member;
  };
  restore("Logger", &Settings::Logger);
  restore("LoggerType", &Settings::LoggerType);
  restore("ShowMessage", &Settings::ShowMessage);
  restore("MessageType", &Settings::MessageType);
  restore("Sound", &Settings::Sound);
  restore("Minimize", &Settings::Minimize);
  restore("MonLocate", &Settings::MonLocate);
  restore("LargeShow", &Settings::LargeShow);
  // Applies the new policy to every name it sets, Protect included, before Protect is restored.
  restored = WithOverrides(restored, after);
  restored.Protect = protect;
  return restored;
}

Settings WithOverrides(Settings settings, const SettingOverrides& overrides) {
  const auto apply = [&overrides](std::string_view name, auto& setting) {
    const auto found = overrides.find(name);
    if (found == overrides.end()) return;
    // Bool settings read the DWORD through BoolFromInt; int settings take it unchanged.
    if constexpr (std::is_same_v<std::remove_reference_t<decltype(setting)>, bool>) {
      setting = BoolFromInt(found->second);
    } else {
      setting = found->second;
    }
  };
  apply("Protect", settings.Protect);
  apply("Logger", settings.Logger);
  apply("LoggerType", settings.LoggerType);
  apply("ShowMessage", settings.ShowMessage);
  apply("MessageType", settings.MessageType);
  apply("Sound", settings.Sound);
  apply("Minimize", settings.Minimize);
  apply("MonLocate", settings.MonLocate);
  apply("LargeShow", settings.LargeShow);
  return settings;
}

}  // namespace kavelin
