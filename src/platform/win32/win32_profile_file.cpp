#include "platform/win32/win32_profile_file.h"

#include <windows.h>

#include "platform/win32/wide_text.h"

namespace kavelin::platform::win32 {

std::int32_t Win32ProfileFile::ReadInt(const std::string& section, const std::string& key, std::int32_t defaultValue,
                                       const std::string& path) noexcept {
  try {
    // The API hands back the bits of a signed value in an unsigned one.
    return static_cast<std::int32_t>(
        GetPrivateProfileIntW(Widen(section).c_str(), Widen(key).c_str(), defaultValue, Widen(path).c_str()));
  } catch (...) {
    return defaultValue;
  }
}

bool Win32ProfileFile::WriteString(const std::string& section, const std::string& key, const std::string& value,
                                   const std::string& path) noexcept {
  try {
    return WritePrivateProfileStringW(Widen(section).c_str(), Widen(key).c_str(), Widen(value).c_str(),
                                      Widen(path).c_str()) != FALSE;
  } catch (...) {
    return false;
  }
}

}  // namespace kavelin::platform::win32
