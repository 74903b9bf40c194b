#pragma once
// The registry: the few keys and string values Kavelin reads and writes.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kavelin::platform {

enum class RegistryRoot : std::uint8_t { LocalMachine, CurrentUser };

// A Win32 error code; kRegistrySuccess (ERROR_SUCCESS) when the call worked.
using RegistryStatus = std::int32_t;
inline constexpr RegistryStatus kRegistrySuccess = 0;
inline constexpr RegistryStatus kRegistryNotFound = 2;  // ERROR_FILE_NOT_FOUND

// An open key. Closed when the object goes.
class RegistryKey {
 public:
  virtual ~RegistryKey() = default;
  [[nodiscard]] virtual RegistryStatus SetString(const std::string& name, const std::string& data) noexcept = 0;
  [[nodiscard]] virtual RegistryStatus GetString(const std::string& name, std::string& data) noexcept = 0;
  [[nodiscard]] virtual RegistryStatus DeleteValue(const std::string& name) noexcept = 0;
  // The names of all values of the key, in the registry's order; no data is
  // read, so no value is too long. names is untouched on failure.
  [[nodiscard]] virtual RegistryStatus ValueNames(std::vector<std::string>& names) noexcept = 0;
};

class Registry {
 public:
  virtual ~Registry() = default;
  // Opens the key, creating it when missing. key is untouched on failure.
  [[nodiscard]] virtual RegistryStatus CreateKey(RegistryRoot root, const std::string& path,
                                                 std::unique_ptr<RegistryKey>& key) noexcept = 0;
  // Opens an existing key. key is untouched on failure.
  [[nodiscard]] virtual RegistryStatus OpenKey(RegistryRoot root, const std::string& path,
                                               std::unique_ptr<RegistryKey>& key) noexcept = 0;
  // Opens an existing key only to read its values. key is untouched on failure.
  [[nodiscard]] virtual RegistryStatus OpenKeyToRead(RegistryRoot root, const std::string& path,
                                                     std::unique_ptr<RegistryKey>& key) noexcept = 0;
};

}  // namespace kavelin::platform
