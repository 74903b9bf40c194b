#include "platform/win32/win32_module_info.h"

#include <windows.h>

#include "platform/win32/wide_text.h"

namespace kavelin::platform::win32 {

bool Win32ModuleInfo::GetExecutablePath(std::string& path) noexcept {
  try {
    // The buffer grows until the whole path fits: a cut path would name a
    // file that does not exist.
    constexpr DWORD kLongestPath = 32768;
    for (DWORD size = MAX_PATH; size <= kLongestPath; size *= 2) {
      std::wstring buffer(size, L'\0');
      const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), size);
      if (length == 0) return false;
      if (length < size) {
        buffer.resize(length);
        path = Narrow(buffer);
        return true;
      }
    }
    return false;
  } catch (...) {
    return false;
  }
}

}  // namespace kavelin::platform::win32
