/*
 * ScreenDpi reads the vertical DPI of the screen DC and falls back to 96 when it has none.
 * LoadProgramIcon loads an icon of the running module at an exact size.
 */
#include "ui/win32/window_handles.h"

namespace kavelin::ui::win32 {

int ScreenDpi() noexcept {
  UniqueScreenDc screen(::GetDC(nullptr));
  const int dpi = screen ? ::GetDeviceCaps(screen.Get(), LOGPIXELSY) : 0;
  return dpi > 0 ? dpi : 96;
}

UniqueIcon LoadProgramIcon(int resource, int width, int height) noexcept {
  return UniqueIcon(static_cast<HICON>(::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(resource), IMAGE_ICON,
                                                    width, height, LR_DEFAULTCOLOR)));
}

}  // namespace kavelin::ui::win32
