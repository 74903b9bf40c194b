#pragma once
// A menu that exists only to pop up (at a button, or at the pointer), made
// from its table of items.
#include <windows.h>

#include <optional>
#include <span>
#include <type_traits>

#include "ui/form_table.h"
#include "ui/win32/window_handles.h"

namespace kavelin::ui::win32 {

// The menu's items by their identity; PopupMenuOf gives them under the
// menu's own enum.
class PopupMenu {
 public:
  explicit PopupMenu(std::span<const MenuItemSpec> items);
  [[nodiscard]] bool Valid() const noexcept { return static_cast<bool>(menu_); }
  void Enable(ControlId item, bool enabled) noexcept;
  [[nodiscard]] bool Enabled(ControlId item) const noexcept;
  // Shows or takes away the tick before the item.
  void Check(ControlId item, bool checked) noexcept;
  // Shows the menu at a point of the screen, owned by owner, and waits for
  // the choice: the chosen item, or none when the menu was dismissed.
  [[nodiscard]] ControlId Track(HWND owner, POINT screen) const noexcept;

 private:
  [[nodiscard]] UINT CommandOf(ControlId item) const noexcept;
  std::span<const MenuItemSpec> items_;
  UniqueMenu menu_;
};

template <typename Id>
requires std::is_enum_v<Id>
class PopupMenuOf {
 public:
  explicit PopupMenuOf(std::span<const MenuItemSpec> items) : menu_(items) {}
  [[nodiscard]] bool Valid() const noexcept { return menu_.Valid(); }
  void Enable(Id item, bool enabled) noexcept { menu_.Enable(item, enabled); }
  [[nodiscard]] bool Enabled(Id item) const noexcept { return menu_.Enabled(item); }
  void Check(Id item, bool checked) noexcept { menu_.Check(item, checked); }
  [[nodiscard]] std::optional<Id> Track(HWND owner, POINT screen) const noexcept {
    const ControlId chosen = menu_.Track(owner, screen);
    if (!chosen.IsSet()) return std::nullopt;
    return static_cast<Id>(chosen.Value);
  }

 private:
  PopupMenu menu_;
};

}  // namespace kavelin::ui::win32
