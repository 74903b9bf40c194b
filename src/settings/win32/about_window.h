#pragma once
// frm_About: the program's name, version, legal notice and contact line,
// with the program's icon sliding in from the right.
#include <windows.h>

namespace kavelin::settings::win32 {

// Opens the About window, or brings it forward when it is open already.
void OpenAboutWindow(HWND owner);

}  // namespace kavelin::settings::win32
