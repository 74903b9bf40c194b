#pragma once
// Handing a program and its arguments to the shell to start.

#include <string>

namespace kavelin::platform {

class Shell {
 public:
  virtual ~Shell() = default;
  // Starts file with the default verb, the given parameters, no working
  // folder and a normal window, owned by no window. False when the shell
  // reports that it could not.
  [[nodiscard]] virtual bool Execute(const std::string& file, const std::string& parameters) noexcept = 0;
};

}  // namespace kavelin::platform
