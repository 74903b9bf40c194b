#pragma once
// On an unhandled exception in Kavelin's own code, on any thread, a line with
// the exception code and address is appended to Crash.txt beside Kavelin.exe
// and the program ends. Whatever it held stays in the hold journal, which the
// next start takes over.
#include <string>

namespace kavelin::app::win32 {

// path: the crash file. Call once, early.
void InstallCrashTrace(const std::wstring& path) noexcept;

}  // namespace kavelin::app::win32
