#pragma once
// The shell of host tests: every start is recorded, none happens.

#include <string>
#include <vector>

#include "platform/shell.h"

namespace kavelin::platform::fake {

class FakeShell final : public Shell {
 public:
  struct Call {
    std::string File;
    std::string Parameters;
    friend bool operator==(const Call&, const Call&) = default;
  };
  bool Execute(const std::string& file, const std::string& parameters) noexcept override {
    if (Refuses) return false;
    try {
      Calls.push_back({file, parameters});
    } catch (...) {
      return false;
    }
    return true;
  }
  std::vector<Call> Calls;
  bool Refuses = false;  // as a system that cannot start the program would
};

}  // namespace kavelin::platform::fake
