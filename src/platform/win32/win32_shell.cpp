#include "platform/win32/win32_shell.h"

#include <windows.h>
#include <shellapi.h>

#include "platform/win32/unique_handle.h"
#include "platform/win32/wide_text.h"

namespace kavelin::platform::win32 {

namespace {

// The Windows folder shared by every session (GetWindowsDirectory may name a
// private one on a terminal server), without a trailing separator.
std::wstring SystemWindowsFolder() {
  wchar_t buffer[MAX_PATH + 1] = {};
  const UINT length = ::GetSystemWindowsDirectoryW(buffer, MAX_PATH + 1);
  if (length == 0 || length > MAX_PATH) return {};
  std::wstring folder(buffer, length);
  if (folder.back() == L'\\') folder.pop_back();
  return folder;
}

}  // namespace

bool Win32Shell::StartExplorer(const std::string& parameters) noexcept {
  try {
    const std::wstring folder = SystemWindowsFolder();
    if (folder.empty()) return false;
    const std::wstring wideFile = folder + L"\\explorer.exe";
    const std::wstring wideParameters = Widen(parameters);
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    info.lpFile = wideFile.c_str();
    info.lpParameters = wideParameters.c_str();
    info.nShow = SW_SHOWNORMAL;
    if (!ShellExecuteExW(&info)) return false;
    // Without a process (the shell handed the request to one already running)
    // there is nothing of Kavelin's to recognise.
    const UniqueKernelHandle process(info.hProcess);
    FILETIME created{}, exited{}, kernel{}, user{};
    if (process && started_ && GetProcessTimes(process.Get(), &created, &exited, &kernel, &user)) {
      started_(GetProcessId(process.Get()),
               (static_cast<std::uint64_t>(created.dwHighDateTime) << 32) | created.dwLowDateTime);
    }
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace kavelin::platform::win32
