#pragma once
// Small window routines several windows share.
#include <windows.h>

namespace kavelin::ui::win32 {

// Lets the user move the window with the mouse from the point where a button
// was just pressed, as though it had been pressed on the caption bar. Any
// button will do: the system's move loop runs until it is released.
void DragWindow(HWND window) noexcept;

// Puts the window into the topmost band (true) or takes it out; its place
// and size stay.
void SetTopmost(HWND window, bool topmost) noexcept;

}  // namespace kavelin::ui::win32
