#pragma once
// Where Kavelin's process takes its DLLs from. Elevated, every file it loads
// runs with its rights; a DLL that is not among the system's known DLLs would
// otherwise be looked for beside Kavelin.exe and in the current folder first,
// where any program of the user may put one.

namespace kavelin::platform::win32 {

// The first call of the process: later loads search only the system folder
// (where Windows offers SetDefaultDllDirectories), and the current folder
// becomes the system folder. The DLLs linked for loading on first use are
// loaded by their full path in the system folder whatever this achieves.
// False when a step failed; the process goes on either way.
[[nodiscard]] bool LoadDllsOnlyFromSystemFolder() noexcept;

// A function of a DLL of the system folder, the DLL loaded by its full path
// there (and kept loaded); nullptr when either cannot be had. For the DLLs
// the toolchain cannot link for loading on first use (WINMM and CRYPT32,
// on i686).
[[nodiscard]] void* SystemDllFunction(const wchar_t* dll, const char* name) noexcept;

template <typename Function>
[[nodiscard]] Function SystemFunction(const wchar_t* dll, const char* name) noexcept {
  return reinterpret_cast<Function>(SystemDllFunction(dll, name));
}

}  // namespace kavelin::platform::win32
