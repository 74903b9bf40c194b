#pragma once
// Drawing and measuring on a device context without leaving it changed: every
// object selected into a DC goes back out, and every DC fetched for a window
// is released, however the code in between leaves.
#include <windows.h>

#include <string_view>

namespace kavelin::ui::win32 {

// Selects an object (pen, brush, font) into a DC for its lifetime and puts the
// previous one back. A null object selects nothing.
class ScopedSelect {
 public:
  ScopedSelect(HDC dc, HGDIOBJ object) noexcept
      : dc_(dc), previous_(dc != nullptr && object != nullptr ? ::SelectObject(dc, object) : nullptr) {}
  ~ScopedSelect() {
    if (previous_ != nullptr) ::SelectObject(dc_, previous_);
  }
  ScopedSelect(const ScopedSelect&) = delete;
  ScopedSelect& operator=(const ScopedSelect&) = delete;

 private:
  HDC dc_;
  HGDIOBJ previous_;
};

// The DC of a window's client area, released with this object.
class WindowDc {
 public:
  explicit WindowDc(HWND window) noexcept : window_(window), dc_(::GetDC(window)) {}
  ~WindowDc() {
    if (dc_ != nullptr) ::ReleaseDC(window_, dc_);
  }
  WindowDc(const WindowDc&) = delete;
  WindowDc& operator=(const WindowDc&) = delete;

  [[nodiscard]] HDC Get() const noexcept { return dc_; }

 private:
  HWND window_;
  HDC dc_;
};

// The size in pixels of a text in the font a control shows it in. An empty
// text is as high as a line of that font and no wide; {0, 0} when the
// control has no DC.
[[nodiscard]] SIZE MeasureText(HWND control, std::wstring_view text) noexcept;

}  // namespace kavelin::ui::win32
