#include "platform/win32/win32_instance_mutex.h"

#include <windows.h>

#include "platform/win32/wide_text.h"

namespace kavelin::platform::win32 {

bool Win32InstanceMutex::Create(const std::string& name, bool& alreadyExists) noexcept {
  if (mutex_) return false;
  std::wstring wide;
  try {
    wide = Widen(name);
  } catch (...) {
    return false;
  }
  HANDLE handle = ::CreateMutexW(nullptr, TRUE, wide.c_str());
  const DWORD error = ::GetLastError();
  if (handle == nullptr) return false;
  mutex_.Reset(handle);
  alreadyExists = error == ERROR_ALREADY_EXISTS;
  return true;
}

namespace {
// A copy started a moment ago has its main window within this time.
constexpr DWORD kStartingCopyMs = 5000;
constexpr DWORD kAnswerMs = 1000;
constexpr DWORD kPollMs = 100;
}  // namespace

bool Win32InstanceMutex::HolderAnswers(const std::string& windowClass) noexcept {
  std::wstring wide;
  try {
    wide = Widen(windowClass);
  } catch (...) {
    return false;
  }
  const ULONGLONG until = ::GetTickCount64() + kStartingCopyMs;
  for (;;) {
    for (HWND window = ::FindWindowExW(nullptr, nullptr, wide.c_str(), nullptr); window != nullptr;
         window = ::FindWindowExW(nullptr, window, wide.c_str(), nullptr)) {
      DWORD_PTR result = 0;
      if (::SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, kAnswerMs, &result) != 0) return true;
    }
    if (::GetTickCount64() >= until) return false;
    ::Sleep(kPollMs);
  }
}

void Win32InstanceMutex::Release() noexcept {
  if (!mutex_) return;
  ::ReleaseMutex(mutex_.Get());
  mutex_.Reset();
}

}  // namespace kavelin::platform::win32
