#pragma once
#include <optional>

#include "platform/module_info.h"

namespace kavelin::platform::fake {

// The running program's path as the test sets it; no path means the call fails.
class FakeModuleInfo final : public ModuleInfo {
 public:
  bool GetExecutablePath(std::string& path) noexcept override {
    if (!ExecutablePath) return false;
    try {
      path = *ExecutablePath;
    } catch (...) {
      return false;
    }
    return true;
  }
  std::optional<std::string> ExecutablePath;
};

}  // namespace kavelin::platform::fake
