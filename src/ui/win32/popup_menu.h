#pragma once
// A menu that exists only to pop up (at a button, or at the pointer), made
// from its table of items.
#include <windows.h>

#include <span>
#include <string_view>

#include "ui/form_table.h"
#include "ui/win32/window_handles.h"

namespace kavelin::ui::win32 {

class PopupMenu {
 public:
  explicit PopupMenu(std::span<const MenuItemSpec> items);
  [[nodiscard]] bool Valid() const noexcept { return static_cast<bool>(menu_); }
  void Enable(std::string_view name, bool enabled) noexcept;
  [[nodiscard]] bool Enabled(std::string_view name) const noexcept;
  // Shows or takes away the tick before the item.
  void Check(std::string_view name, bool checked) noexcept;
  // Shows the menu at a point of the screen, owned by owner, and waits for
  // the choice: the chosen item's name, or empty when the menu was dismissed.
  [[nodiscard]] std::string_view Track(HWND owner, POINT screen) const noexcept;

 private:
  [[nodiscard]] UINT IdOf(std::string_view name) const noexcept;
  std::span<const MenuItemSpec> items_;
  UniqueMenu menu_;
};

}  // namespace kavelin::ui::win32
