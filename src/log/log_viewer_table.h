#pragma once
// The log viewer "日志": one list over the whole window, a status bar along
// its bottom, and the list's context menu.

#include <array>

#include "ui/form_table.h"

namespace kavelin {

// The log viewer's controls, in the order of its table.
enum class LogViewerControl : std::uint8_t { List, StatusBar, Count };

// The window's outer size as it opens; twips.
inline constexpr int kLogWindowWidth = 13000;
inline constexpr int kLogWindowHeight = 6915;
inline constexpr int kLogStatusBarHeight = 330;

// The items of the list's context menu.
enum class LogMenuItem : std::uint8_t {
  Refresh,
  DoubleSize,  // shows the list at 200%, ticked while it does
  Locate,      // opens Explorer at the selected row's file
  Copy,
  Save,
  Clear,
  Count
};

// The list's context menu, top to bottom.
inline constexpr std::array<ui::MenuItemSpec, 8> kLogMenuItems = {{
    {LogMenuItem::Refresh, "刷新"},
    {LogMenuItem::DoubleSize, "200%比例显示"},
    {{}, "-"},
    {LogMenuItem::Locate, "定位"},
    {LogMenuItem::Copy, "复制"},
    {{}, "-"},
    {LogMenuItem::Save, "保存日志..."},
    {LogMenuItem::Clear, "清除日志"},
}};
static_assert(ui::MenuHasEachItemOnce<LogMenuItem>(kLogMenuItems));

[[nodiscard]] const ui::FormSpec& LogViewerForm() noexcept;

// Where the list goes when the window is resized, in twips of the client
// area: at (0, 0), as wide as the client area, above the status bar.
struct LogListPlace {
  bool Move = false;  // false: the window is too small and nothing moves
  int Width = 0;
  int Height = 0;
  friend bool operator==(const LogListPlace&, const LogListPlace&) = default;
};
// windowWidth and windowHeight are the window's outer size; below 4000 by
// 3000 twips nothing is moved. A client area no higher than the status bar
// gives the list its whole height.
[[nodiscard]] constexpr LogListPlace PlaceLogList(int windowWidth, int windowHeight, int clientWidth, int clientHeight,
                                                  int statusHeight) noexcept {
  if (windowWidth < 4000 || windowHeight < 3000) return {};
  return {true, clientWidth, clientHeight > statusHeight ? clientHeight - statusHeight : clientHeight};
}

}  // namespace kavelin
