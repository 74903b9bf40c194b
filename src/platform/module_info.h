#pragma once
#include <string>

namespace kavelin::platform {

// Facts about the running program itself.
class ModuleInfo {
 public:
  virtual ~ModuleInfo() = default;
  // The full path of the running executable; path is untouched on failure.
  [[nodiscard]] virtual bool GetExecutablePath(std::string& path) noexcept = 0;
};

}  // namespace kavelin::platform
