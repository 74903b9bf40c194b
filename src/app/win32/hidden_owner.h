#pragma once
// A hidden window that owns every top-level window of the program: owned
// windows get no taskbar button, so the program stays off the system's task
// list of applications while its process stays visible.
#include <windows.h>

namespace kavelin::app::win32 {

// Window thread; null when the window could not be made.
[[nodiscard]] HWND CreateHiddenOwner() noexcept;

}  // namespace kavelin::app::win32
