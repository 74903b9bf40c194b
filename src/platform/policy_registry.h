#pragma once
// Group Policy's registry keys, as Kavelin reads them: every value of a key
// with its type, the user's environment to expand paths with, and a wait for
// any change under the policy keys.

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/registry.h"

namespace kavelin::platform {

enum class PolicyValueType : std::uint8_t {
  String,        // REG_SZ
  ExpandString,  // REG_EXPAND_SZ: the environment variables in it are still to be expanded
  Dword,         // REG_DWORD
  Other,         // any other type: read, and refused by the reader
};

struct PolicyValue {
  std::string Name;
  PolicyValueType Type = PolicyValueType::Other;
  std::string Text;          // String and ExpandString, cut at the first NUL
  std::uint32_t Number = 0;  // Dword

  friend bool operator==(const PolicyValue&, const PolicyValue&) = default;
};

class PolicyRegistry {
 public:
  virtual ~PolicyRegistry() = default;
  // Every value of root\path, in the registry's order. kRegistryNotFound when
  // the key does not exist; values is untouched on failure.
  [[nodiscard]] virtual RegistryStatus ReadValues(RegistryRoot root, const std::string& path,
                                                  std::vector<PolicyValue>& values) noexcept = 0;
  // text with %NAME% replaced by the variables of the user Kavelin runs as.
  // False (expanded untouched) when it cannot be expanded.
  [[nodiscard]] virtual bool ExpandEnvironment(const std::string& text, std::string& expanded) noexcept = 0;
  // Waits up to timeout for a change of any value or key under the machine's
  // or the user's policy keys, watching from the first call on. True when
  // something changed (or may have: a watch that cannot be set up reports a
  // change at every call, so the caller reads again on its own schedule).
  [[nodiscard]] virtual bool WaitForChange(std::chrono::milliseconds timeout) noexcept = 0;
};

}  // namespace kavelin::platform
