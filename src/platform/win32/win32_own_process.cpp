/*
 * Queries and adjusts the current process's own token and identity: enabling the debug privilege,
 * checking elevation, naming the user account, and reading the process id and command line. Each
 * token query opens the process token afresh through a handle wrapper that closes it on return, so
 * nothing is kept between calls. Failures come back as false rather than exceptions, and
 * allocation and conversion errors are caught.
 */
#include "platform/win32/win32_own_process.h"

#include <windows.h>

#include <cstddef>
#include <vector>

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
  // AdjustTokenPrivileges succeeds also when the token lacks the privilege;
  // only ERROR_NOT_ALL_ASSIGNED says so.
  if (!::AdjustTokenPrivileges(token.Get(), FALSE, &privileges, 0, nullptr, nullptr)) return false;
  // The error is read before any other call can overwrite it, and any value other than
  // ERROR_SUCCESS, including ERROR_NOT_ALL_ASSIGNED, gives false.
  return ::GetLastError() == ERROR_SUCCESS;
}

bool Win32OwnProcess::Elevated() noexcept {
  UniqueKernelHandle token;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, token.Put())) return false;
  TOKEN_ELEVATION elevation{};
  DWORD size = 0;
  if (!::GetTokenInformation(token.Get(), TokenElevation, &elevation, sizeof(elevation), &size)) return false;
  return elevation.TokenIsElevated != 0;
}

bool Win32OwnProcess::UserAccount(std::string& account) noexcept {
  UniqueKernelHandle token;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, token.Put())) return false;
  DWORD size = 0;
  (void)::GetTokenInformation(token.Get(), TokenUser, nullptr, 0, &size);
  // The first call only sizes the buffer, and size stays 0 when the token could not be queried at
  // all.
  if (size == 0) return false;
  try {
    std::vector<std::byte> buffer(size);
    if (!::GetTokenInformation(token.Get(), TokenUser, buffer.data(), size, &size)) return false;
    const auto* user = reinterpret_cast<const TOKEN_USER*>(buffer.data());
    // Each part gets 256 characters; a longer name or domain makes LookupAccountSidW fail, and
    // this then returns false without retrying.
    std::wstring name(256, L'\0');
    std::wstring domain(256, L'\0');
    DWORD nameLength = static_cast<DWORD>(name.size());
    DWORD domainLength = static_cast<DWORD>(domain.size());
    SID_NAME_USE use{};
    if (!::LookupAccountSidW(nullptr, user->User.Sid, name.data(), &nameLength, domain.data(), &domainLength, &use)) {
      return false;
    }
    // On success the lengths leave out the terminating NUL, so resizing trims the padding.
    name.resize(nameLength);
    domain.resize(domainLength);
    // Gives DOMAIN\name, or the bare name when the domain is empty.
    account = Narrow(domain.empty() ? name : domain + L"\\" + name);
  } catch (...) {
    return false;
  }
  return true;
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
