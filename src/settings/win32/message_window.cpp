/*
 * Creates the tray helper window: clears both icons, then puts it at 0,0 with zero size, without
 * activating it or changing its Z order.
 */
#include "settings/win32/message_window.h"

#include "settings/about_table.h"

namespace kavelin::settings::win32 {

bool MessageWindow::Open(HWND owner) {
  if (!Create(MessageWindowForm(), owner)) return false;
  ::SendMessageW(Handle(), WM_SETICON, ICON_BIG, 0);
  ::SendMessageW(Handle(), WM_SETICON, ICON_SMALL, 0);
  ::SetWindowPos(Handle(), nullptr, 0, 0, 0, 0, SWP_NOZORDER | SWP_NOACTIVATE);
  return true;
}

}  // namespace kavelin::settings::win32
