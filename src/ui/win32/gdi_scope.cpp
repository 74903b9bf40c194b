/*
 * Measures text in the control's own font by selecting it into the control's DC; scope objects
 * undo both when the call returns.
 */
#include "ui/win32/gdi_scope.h"

namespace kavelin::ui::win32 {

SIZE MeasureText(HWND control, std::wstring_view text) noexcept {
  SIZE size{};
  const WindowDc dc(control);
  if (dc.Get() == nullptr) return size;
  const ScopedSelect font(dc.Get(), reinterpret_cast<HGDIOBJ>(::SendMessageW(control, WM_GETFONT, 0, 0)));
  // An empty text has no extent, so only the font's line height is taken and the width stays 0.
  if (text.empty()) {
    TEXTMETRICW metrics{};
    ::GetTextMetricsW(dc.Get(), &metrics);
    size.cy = metrics.tmHeight;
  } else {
    ::GetTextExtentPoint32W(dc.Get(), text.data(), static_cast<int>(text.size()), &size);
  }
  return size;
}

}  // namespace kavelin::ui::win32
