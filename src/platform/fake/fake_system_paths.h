#pragma once
// Windows' folders and the long forms of paths, as a host test sets them.

#include <map>
#include <string>

#include "platform/system_paths.h"

namespace kavelin::platform::fake {

class FakeSystemPaths final : public SystemPaths {
 public:
  bool WindowsDirectory(std::string& path) noexcept override;
  bool SystemDirectory(std::string& path) noexcept override;
  bool LongPathName(const std::string& path, std::string& longPath) noexcept override;

  // Makes path exist, with longPath as its long form (the path itself by default).
  void AddPath(const std::string& path, const std::string& longPath = {});

  std::string WindowsDir = "C:\\Windows";  // empty: the call fails
  std::string SystemDir = "C:\\Windows\\system32";

 private:
  std::map<std::string, std::string> longForms_;  // keyed by the lower-case path
};

}  // namespace kavelin::platform::fake
