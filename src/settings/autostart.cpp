#include "settings/autostart.h"

#include "common/app_title.h"
#include "common/text.h"

namespace kavelin {

std::string GetExePath(platform::ModuleInfo& module) {
  std::string path;
  if (!module.GetExecutablePath(path)) return {};
  return CutAtNul(path);
}

std::string AutoStartupCommand(const std::string& exePath) { return "\"" + exePath + "\" /Min"; }

bool SetAutoStartup(platform::Registry& registry, platform::ModuleInfo& module, bool bOn) {
  std::unique_ptr<platform::RegistryKey> key;
  if (bOn) {
    const std::string exePath = GetExePath(module);
    // Without the path the entry would start nothing; leave the registry alone.
    if (exePath.empty()) return false;
    if (registry.CreateKey(platform::RegistryRoot::LocalMachine, kRunKeyPath, key) != platform::kRegistrySuccess) {
      return false;
    }
    return key->SetString(kAppTitle, AutoStartupCommand(exePath)) == platform::kRegistrySuccess;
  }
  if (registry.OpenKey(platform::RegistryRoot::LocalMachine, kRunKeyPath, key) != platform::kRegistrySuccess) {
    return false;
  }
  return key->DeleteValue(kAppTitle) == platform::kRegistrySuccess;
}

bool AutoStartupRegistered(platform::Registry& registry, platform::ModuleInfo& module) {
  const std::string exePath = GetExePath(module);
  if (exePath.empty()) return false;
  std::unique_ptr<platform::RegistryKey> key;
  if (registry.OpenKeyToRead(platform::RegistryRoot::LocalMachine, kRunKeyPath, key) != platform::kRegistrySuccess) {
    return false;
  }
  std::string data;
  return key->GetString(kAppTitle, data) == platform::kRegistrySuccess && data == AutoStartupCommand(exePath);
}

}  // namespace kavelin
