#pragma once
// Where Windows lives, and the long form of a path.

#include <string>

namespace kavelin::platform {

class SystemPaths {
 public:
  virtual ~SystemPaths() = default;
  // The Windows directory ("C:\\Windows"); path is untouched on failure.
  [[nodiscard]] virtual bool WindowsDirectory(std::string& path) noexcept = 0;
  // The system directory ("C:\\Windows\\system32"); path is untouched on failure.
  [[nodiscard]] virtual bool SystemDirectory(std::string& path) noexcept = 0;
  // The long form of an existing path ("C:\\PROGRA~1" -> "C:\\Program Files").
  // False when the path does not exist; longPath is untouched then.
  [[nodiscard]] virtual bool LongPathName(const std::string& path, std::string& longPath) noexcept = 0;
};

}  // namespace kavelin::platform
