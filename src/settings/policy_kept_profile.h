#pragma once
// Set.ini as the settings are written while Group Policy sets some of them:
// a key the policy sets is not written, so the file keeps the user's own
// value for the day the policy lets go of it.

#include <algorithm>
#include <cctype>

#include "platform/profile_file.h"
#include "settings/policy_settings.h"

namespace kavelin {

class PolicyKeptProfile final : public platform::ProfileFile {
 public:
  // overrides is read at every write: the policy may change during a run.
  PolicyKeptProfile(platform::ProfileFile& profile, const SettingOverrides& overrides) noexcept
      : profile_(profile), overrides_(overrides) {}

  std::int32_t ReadInt(const std::string& section, const std::string& key, std::int32_t defaultValue,
                       const std::string& path) noexcept override {
    return profile_.ReadInt(section, key, defaultValue, path);
  }
  // A key of [Set] that the policy sets counts as written.
  bool WriteString(const std::string& section, const std::string& key, const std::string& value,
                   const std::string& path) noexcept override {
    const bool setSection = section.size() == 3 &&
                            std::equal(section.begin(), section.end(), "set",
                                       [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
    if (setSection) {
      const std::string_view name = PolicySettingName(key);
      if (!name.empty() && IsOverridden(overrides_, name)) return true;
    }
    return profile_.WriteString(section, key, value, path);
  }

 private:
  platform::ProfileFile& profile_;
  const SettingOverrides& overrides_;
};

}  // namespace kavelin
