#include "platform/win32/win32_instance_mutex.h"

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

void Win32InstanceMutex::Release() noexcept {
  if (!mutex_) return;
  ::ReleaseMutex(mutex_.Get());
  mutex_.Reset();
}

}  // namespace kavelin::platform::win32
