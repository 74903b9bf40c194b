#pragma once
// A registry for host tests: keys by root and path, values by name, both
// matched without regard to case as Windows does. Only string values exist.
// DenyWrites models an account without write rights on the keys: opening a
// key (always asked with write access) is refused.

#include <map>
#include <string>

#include "platform/registry.h"

namespace kavelin::platform::fake {

inline constexpr RegistryStatus kRegistryAccessDenied = 5;  // ERROR_ACCESS_DENIED

class FakeRegistry final : public Registry {
 public:
  RegistryStatus CreateKey(RegistryRoot root, const std::string& path,
                           std::unique_ptr<RegistryKey>& key) noexcept override;
  RegistryStatus OpenKey(RegistryRoot root, const std::string& path,
                         std::unique_ptr<RegistryKey>& key) noexcept override;
  RegistryStatus OpenKeyToRead(RegistryRoot root, const std::string& path,
                               std::unique_ptr<RegistryKey>& key) noexcept override;

  // Test set-up and inspection. Values of one key, by lower-case name: the name
  // as first written, and the data.
  struct Value {
    std::string Name;
    std::string Data;
  };
  using Values = std::map<std::string, Value>;
  // nullptr when the key does not exist.
  [[nodiscard]] const Values* ValuesOf(RegistryRoot root, const std::string& path) const;

  bool DenyWrites = false;

 private:
  friend class FakeRegistryKey;
  static std::string KeyName(RegistryRoot root, const std::string& path);
  std::map<std::string, Values> keys_;
};

}  // namespace kavelin::platform::fake
