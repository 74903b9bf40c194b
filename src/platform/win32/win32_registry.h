#pragma once
#include "platform/registry.h"

namespace kavelin::platform::win32 {

// Keys are opened for reading and writing values, in the registry view of the
// build (a 32-bit Kavelin sees the 32-bit view of HKLM\SOFTWARE, whose Run key
// Windows honours as well).
class Win32Registry final : public Registry {
 public:
  RegistryStatus CreateKey(RegistryRoot root, const std::string& path,
                           std::unique_ptr<RegistryKey>& key) noexcept override;
  RegistryStatus OpenKey(RegistryRoot root, const std::string& path,
                         std::unique_ptr<RegistryKey>& key) noexcept override;
  RegistryStatus OpenKeyToRead(RegistryRoot root, const std::string& path,
                               std::unique_ptr<RegistryKey>& key) noexcept override;
};

}  // namespace kavelin::platform::win32
