/*
 * Reads and writes keys in an INI-style file through the system's private profile calls. Strings
 * are converted between the program's narrow text and the wide API with Widen and Narrow. An
 * exception from those conversions becomes the default value or false.
 */
#include "platform/win32/win32_profile_file.h"

#include <windows.h>

#include <iterator>
#include <string_view>

#include "platform/win32/wide_text.h"

namespace kavelin::platform::win32 {

// A missing key, or one whose text is not a number, yields defaultValue through the API itself.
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

bool Win32ProfileFile::ReadString(const std::string& section, const std::string& key, std::string& value,
                                  const std::string& path) noexcept {
  try {
    // A missing key is told from an empty one by a default no value can be.
    constexpr wchar_t kMissing[] = L"\x1\x2";
    // A value longer than the buffer's 1023 characters comes back cut short by the API, not as a
    // failure.
    wchar_t text[1024] = {};
    const DWORD length = GetPrivateProfileStringW(Widen(section).c_str(), Widen(key).c_str(), kMissing, text,
                                                  static_cast<DWORD>(std::size(text)), Widen(path).c_str());
    if (std::wstring_view(text, length) == kMissing) return false;
    // Narrowed into a local first, so value is left untouched if Narrow throws.
    std::string read = Narrow(std::wstring_view(text, length));
    value = std::move(read);
    return true;
  } catch (...) {
    return false;
  }
}

bool Win32ProfileFile::WriteString(const std::string& section, const std::string& key, const std::string& value,
                                   const std::string& path) noexcept {
  try {
    // Returns false when the API fails or a conversion throws.
    return WritePrivateProfileStringW(Widen(section).c_str(), Widen(key).c_str(), Widen(value).c_str(),
                                      Widen(path).c_str()) != FALSE;
  } catch (...) {
    return false;
  }
}

}  // namespace kavelin::platform::win32
