#pragma once
// The path of a known folder, as the shell gives it.

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include <string>

#include "platform/win32/wide_text.h"

namespace kavelin::platform::win32 {

// False, and path untouched, when the shell has no such folder for this user.
[[nodiscard]] inline bool KnownFolder(const KNOWNFOLDERID& id, DWORD flags, std::string& path) noexcept {
  try {
    PWSTR found = nullptr;
    const HRESULT result = ::SHGetKnownFolderPath(id, flags, nullptr, &found);
    // The shell's allocation is freed on every path, also when the call failed.
    std::wstring copy = SUCCEEDED(result) && found != nullptr ? std::wstring(found) : std::wstring();
    ::CoTaskMemFree(found);
    if (copy.empty()) return false;
    path = Narrow(copy);
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace kavelin::platform::win32
