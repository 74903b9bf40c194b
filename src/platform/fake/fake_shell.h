#pragma once
// The shell of host tests: every start of Explorer is recorded, none happens.

#include <string>
#include <vector>

#include "platform/shell.h"

namespace kavelin::platform::fake {

class FakeShell final : public Shell {
 public:
  bool StartExplorer(const std::string& parameters) noexcept override {
    if (Refuses) return false;
    try {
      Calls.push_back(parameters);
    } catch (...) {
      return false;
    }
    return true;
  }
  std::vector<std::string> Calls;  // the parameters of each start
  bool Refuses = false;            // as a system that cannot start the program would
};

}  // namespace kavelin::platform::fake
