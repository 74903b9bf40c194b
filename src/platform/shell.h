#pragma once
// Starting Explorer for the user, as the shell would.

#include <string>

namespace kavelin::platform {

class Shell {
 public:
  virtual ~Shell() = default;
  // Starts Explorer with the given parameters and a normal window, owned by
  // no window: the explorer.exe of the Windows folder, by its full path, never
  // one found by name in the current folder or along the search path. False
  // when the shell reports that it could not.
  [[nodiscard]] virtual bool StartExplorer(const std::string& parameters) noexcept = 0;
};

}  // namespace kavelin::platform
