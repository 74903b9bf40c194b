/*
 * Moves a window by releasing capture and sending it a caption press, and moves a window into or
 * out of the topmost band without moving or resizing it.
 */
#include "ui/win32/window_helpers.h"

namespace kavelin::ui::win32 {

void DragWindow(HWND window) noexcept {
  ::ReleaseCapture();
  ::SendMessageW(window, WM_NCLBUTTONDOWN, HTCAPTION, 0);
}

void SetTopmost(HWND window, bool topmost) noexcept {
  ::SetWindowPos(window, topmost ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

}  // namespace kavelin::ui::win32
