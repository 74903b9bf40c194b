#pragma once
#include "platform/profile_file.h"

namespace kavelin::platform::win32 {

// The system's own profile API. A file it creates is in the ANSI code page.
class Win32ProfileFile final : public ProfileFile {
 public:
  std::int32_t ReadInt(const std::string& section, const std::string& key, std::int32_t defaultValue,
                       const std::string& path) noexcept override;
  bool ReadString(const std::string& section, const std::string& key, std::string& value,
                  const std::string& path) noexcept override;
  bool WriteString(const std::string& section, const std::string& key, const std::string& value,
                   const std::string& path) noexcept override;
};

}  // namespace kavelin::platform::win32
