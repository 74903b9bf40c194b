#pragma once
// Owning wrappers for the user-interface handles of the window layer.
#include <windows.h>
#include <commctrl.h>

#include "platform/win32/unique_handle.h"

namespace kavelin::ui::win32 {

struct GdiObjectTraits {  // fonts, brushes, bitmaps
  using Type = HGDIOBJ;
  static Type Invalid() noexcept { return nullptr; }
  static void Close(Type h) noexcept { ::DeleteObject(h); }
};
struct IconTraits {
  using Type = HICON;
  static Type Invalid() noexcept { return nullptr; }
  static void Close(Type h) noexcept { ::DestroyIcon(h); }
};
struct MenuTraits {
  using Type = HMENU;
  static Type Invalid() noexcept { return nullptr; }
  static void Close(Type h) noexcept { ::DestroyMenu(h); }
};
struct WindowTraits {
  using Type = HWND;
  static Type Invalid() noexcept { return nullptr; }
  static void Close(Type h) noexcept { ::DestroyWindow(h); }
};
struct ScreenDcTraits {  // GetDC(nullptr)
  using Type = HDC;
  static Type Invalid() noexcept { return nullptr; }
  static void Close(Type h) noexcept { ::ReleaseDC(nullptr, h); }
};

struct ImageListTraits {
  using Type = HIMAGELIST;
  static Type Invalid() noexcept { return nullptr; }
  static void Close(Type h) noexcept { ::ImageList_Destroy(h); }
};

using UniqueGdiObject = platform::win32::UniqueHandle<GdiObjectTraits>;
using UniqueIcon = platform::win32::UniqueHandle<IconTraits>;
using UniqueMenu = platform::win32::UniqueHandle<MenuTraits>;
using UniqueWindow = platform::win32::UniqueHandle<WindowTraits>;
using UniqueScreenDc = platform::win32::UniqueHandle<ScreenDcTraits>;
using UniqueImageList = platform::win32::UniqueHandle<ImageListTraits>;

// The system's DPI, by which twips become pixels.
[[nodiscard]] int ScreenDpi() noexcept;

// An icon resource of this program at the given size; null when missing.
[[nodiscard]] UniqueIcon LoadProgramIcon(int resource, int width, int height) noexcept;

}  // namespace kavelin::ui::win32
