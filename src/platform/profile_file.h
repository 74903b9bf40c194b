#pragma once
// The profile (INI) file API: sections, keys and values in a text file in
// the ANSI code page. Section and key names match without regard to case.

#include <cstdint>
#include <string>

namespace kavelin::platform {

class ProfileFile {
 public:
  virtual ~ProfileFile() = default;
  // The value as an integer; defaultValue when the file, section or key is
  // missing (or the value is empty); 0 when the value is not a number.
  [[nodiscard]] virtual std::int32_t ReadInt(const std::string& section, const std::string& key,
                                             std::int32_t defaultValue, const std::string& path) noexcept = 0;
  // Creates or replaces the key, creating the file and section when missing.
  virtual bool WriteString(const std::string& section, const std::string& key, const std::string& value,
                           const std::string& path) noexcept = 0;
  // The value as text (in matching quotes: without them); false, value
  // untouched, when the file, section or key is missing. A profile that
  // holds numbers only has none.
  [[nodiscard]] virtual bool ReadString(const std::string& /*section*/, const std::string& /*key*/,
                                        std::string& /*value*/, const std::string& /*path*/) noexcept {
    return false;
  }
};

}  // namespace kavelin::platform
