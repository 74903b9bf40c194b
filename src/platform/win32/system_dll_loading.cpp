#include "platform/win32/system_dll_loading.h"

#include <windows.h>
#include <delayimp.h>

#include <string>

namespace kavelin::platform::win32 {
namespace {

std::wstring SystemFolder() {
  wchar_t buffer[MAX_PATH + 1] = {};
  const UINT length = ::GetSystemDirectoryW(buffer, MAX_PATH + 1);
  return length == 0 || length > MAX_PATH ? std::wstring{} : std::wstring(buffer, length);
}

// The linker's loader of DLLs linked for loading on first use (VERSION,
// WINMM, WINTRUST, CRYPT32) asks here before it loads one by its bare name.
FARPROC WINAPI LoadFromSystemFolder(unsigned notification, PDelayLoadInfo info) noexcept {
  if (notification != dliNotePreLoadLibrary || info == nullptr || info->szDll == nullptr) return nullptr;
  try {
    std::wstring path = SystemFolder();
    if (path.empty()) return nullptr;
    path += L'\\';
    // The names are the import table's own: plain ASCII.
    for (const char* c = info->szDll; *c != '\0'; ++c) path += static_cast<wchar_t>(static_cast<unsigned char>(*c));
    // Found by its full path, the DLL's own imports come from the system
    // folder and the known DLLs too.
    return reinterpret_cast<FARPROC>(::LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
  } catch (...) {
    return nullptr;  // the loader then loads by name, from the system folder alone where that is set
  }
}

}  // namespace

void* SystemDllFunction(const wchar_t* dll, const char* name) noexcept {
  try {
    const std::wstring folder = SystemFolder();
    if (folder.empty()) return nullptr;
    const HMODULE module = ::LoadLibraryExW((folder + L"\\" + dll).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (module == nullptr) return nullptr;
    return reinterpret_cast<void*>(::GetProcAddress(module, name));
  } catch (...) {
    return nullptr;
  }
}

bool LoadDllsOnlyFromSystemFolder() noexcept {
  bool done = true;
  // Windows 7 has it only with its update KB2533623: looked up, not imported,
  // so that Kavelin still starts without it.
  using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);
  const HMODULE kernel = ::GetModuleHandleW(L"kernel32.dll");
  const auto setDefault = kernel == nullptr ? nullptr
                                            : reinterpret_cast<SetDefaultDllDirectoriesFn>(reinterpret_cast<void*>(
                                                  ::GetProcAddress(kernel, "SetDefaultDllDirectories")));
  if (setDefault == nullptr || !setDefault(LOAD_LIBRARY_SEARCH_SYSTEM32)) done = false;
  // Started by a double click, the current folder is Kavelin's own.
  try {
    const std::wstring system = SystemFolder();
    if (system.empty() || !::SetCurrentDirectoryW(system.c_str())) done = false;
  } catch (...) {
    done = false;
  }
  return done;
}

}  // namespace kavelin::platform::win32

// The delay-load helper's notification hook: its one definition in the program.
extern "C" {
PfnDliHook __pfnDliNotifyHook2 = kavelin::platform::win32::LoadFromSystemFolder;
}
