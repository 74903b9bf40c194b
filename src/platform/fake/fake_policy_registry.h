#pragma once
// Policy keys for host tests: values by root and key path as a test puts
// them, an environment of a few variables, and changes a test announces.

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/policy_registry.h"

namespace kavelin::platform::fake {

class FakePolicyRegistry final : public PolicyRegistry {
 public:
  RegistryStatus ReadValues(RegistryRoot root, const std::string& path,
                            std::vector<PolicyValue>& values) noexcept override {
    if (const auto failure = Failures.find({root, path}); failure != Failures.end()) return failure->second;
    const auto found = Keys.find({root, path});
    if (found == Keys.end()) return kRegistryNotFound;
    values = found->second;
    return kRegistrySuccess;
  }

  // Replaces every %NAME% of Environment; leaves an unknown one as it stands, as Windows does.
  bool ExpandEnvironment(const std::string& text, std::string& expanded) noexcept override {
    std::string out;
    std::size_t at = 0;
    while (at < text.size()) {
      const auto open = text.find('%', at);
      const auto close = open == std::string::npos ? std::string::npos : text.find('%', open + 1);
      if (close == std::string::npos) break;
      out += text.substr(at, open - at);
      const auto variable = Environment.find(text.substr(open + 1, close - open - 1));
      out += variable == Environment.end() ? text.substr(open, close - open + 1) : variable->second;
      at = close + 1;
    }
    out += text.substr(at);
    expanded = std::move(out);
    return true;
  }

  bool WaitForChange(std::chrono::milliseconds /*timeout*/) noexcept override { return std::exchange(Changed, false); }

  std::map<std::pair<RegistryRoot, std::string>, std::vector<PolicyValue>> Keys;
  std::map<std::pair<RegistryRoot, std::string>, RegistryStatus> Failures;
  std::map<std::string, std::string> Environment;
  bool Changed = false;
};

}  // namespace kavelin::platform::fake
