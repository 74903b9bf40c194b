#include "platform/win32/win32_system_paths.h"

#include <windows.h>

#include <string>

#include "platform/win32/wide_text.h"

namespace kavelin::platform::win32 {
namespace {

// Calls an API of the GetWindowsDirectory kind: it returns the length
// written, or the size needed when the buffer is too small, or 0 on failure.
template <typename Call>
bool ReadSizedText(Call call, std::string& text) noexcept {
  try {
    std::wstring buffer(MAX_PATH, L'\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
      const UINT length = call(buffer.data(), static_cast<UINT>(buffer.size()));
      if (length == 0) return false;
      if (length < buffer.size()) {
        buffer.resize(length);
        text = Narrow(buffer);
        return true;
      }
      buffer.assign(length, L'\0');
    }
    return false;
  } catch (...) {
    return false;
  }
}

}  // namespace

bool Win32SystemPaths::WindowsDirectory(std::string& path) noexcept {
  return ReadSizedText([](wchar_t* buffer, UINT size) { return GetWindowsDirectoryW(buffer, size); }, path);
}

bool Win32SystemPaths::SystemDirectory(std::string& path) noexcept {
  return ReadSizedText([](wchar_t* buffer, UINT size) { return GetSystemDirectoryW(buffer, size); }, path);
}

bool Win32SystemPaths::LongPathName(const std::string& path, std::string& longPath) noexcept {
  try {
    const std::wstring shortPath = Widen(path);
    return ReadSizedText(
        [&](wchar_t* buffer, UINT size) {
          return static_cast<UINT>(GetLongPathNameW(shortPath.c_str(), buffer, static_cast<DWORD>(size)));
        },
        longPath);
  } catch (...) {
    return false;
  }
}

}  // namespace kavelin::platform::win32
