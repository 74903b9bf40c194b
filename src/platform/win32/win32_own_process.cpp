#include "platform/win32/win32_own_process.h"

#include <windows.h>

#include "platform/win32/unique_handle.h"
#include "platform/win32/wide_text.h"

namespace kavelin::platform::win32 {

bool Win32OwnProcess::EnableDebugPrivilege() noexcept {
  UniqueKernelHandle token;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, token.Put())) return false;
  TOKEN_PRIVILEGES privileges{};
  if (!::LookupPrivilegeValueW(nullptr, L"SeDebugPrivilege", &privileges.Privileges[0].Luid)) return false;
  privileges.PrivilegeCount = 1;
  privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
  return ::AdjustTokenPrivileges(token.Get(), FALSE, &privileges, 0, nullptr, nullptr) != FALSE;
}

std::uint32_t Win32OwnProcess::Id() noexcept { return ::GetCurrentProcessId(); }

bool Win32OwnProcess::CommandLine(std::string& line) noexcept {
  const wchar_t* wide = ::GetCommandLineW();
  if (wide == nullptr) return false;
  try {
    line = Narrow(wide);
  } catch (...) {
    return false;
  }
  return true;
}

}  // namespace kavelin::platform::win32
