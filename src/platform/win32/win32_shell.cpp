#include "platform/win32/win32_shell.h"

#include <windows.h>
#include <shellapi.h>

#include "platform/win32/wide_text.h"

namespace kavelin::platform::win32 {

bool Win32Shell::Execute(const std::string& file, const std::string& parameters) noexcept {
  try {
    const HINSTANCE result =
        ShellExecuteW(nullptr, nullptr, Widen(file).c_str(), Widen(parameters).c_str(), nullptr, SW_SHOWNORMAL);
    // Values above 32 mean success; the rest are error codes.
    return reinterpret_cast<INT_PTR>(result) > 32;
  } catch (...) {
    return false;
  }
}

}  // namespace kavelin::platform::win32
