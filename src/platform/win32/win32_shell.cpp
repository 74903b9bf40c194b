#include "platform/win32/win32_shell.h"

#include <windows.h>
#include <shellapi.h>

#include "platform/win32/unique_handle.h"
#include "platform/win32/wide_text.h"

namespace kavelin::platform::win32 {

namespace {

// Tells the observer that a start is under way for as long as the object
// lives, and of the process made, if any, when it goes.
class LaunchScope {
 public:
  explicit LaunchScope(LaunchObserver* observer) noexcept : observer_(observer) {
    if (observer_ != nullptr) observer_->Launching();
  }
  ~LaunchScope() {
    if (observer_ != nullptr) observer_->Launched(pid_, creationTime_);
  }
  LaunchScope(const LaunchScope&) = delete;
  LaunchScope& operator=(const LaunchScope&) = delete;
  void Made(HANDLE process) noexcept {
    FILETIME created{}, exited{}, kernel{}, user{};
    if (process == nullptr || !GetProcessTimes(process, &created, &exited, &kernel, &user)) return;
    pid_ = GetProcessId(process);
    creationTime_ = (static_cast<std::uint64_t>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
  }

 private:
  LaunchObserver* observer_;
  std::uint32_t pid_ = 0;
  std::uint64_t creationTime_ = 0;
};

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
    LaunchScope launch(launches_);
    if (!ShellExecuteExW(&info)) return false;
    // Without a process (the shell handed the request to one already running)
    // there is nothing of Kavelin's to recognise.
    const UniqueKernelHandle process(info.hProcess);
    launch.Made(process.Get());
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace kavelin::platform::win32
