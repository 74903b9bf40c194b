/*
 * Builds a popup menu from a table whose command ids are the item positions plus 1. Separators
 * take an id too, so positions stay aligned with the table. CommandOf maps an item's ControlId
 * back to its command, with 0 meaning none. items_ is a span, so the table must outlive the menu.
 */
#include "ui/win32/popup_menu.h"

#include "platform/win32/wide_text.h"

namespace kavelin::ui::win32 {

using platform::win32::Widen;

PopupMenu::PopupMenu(std::span<const MenuItemSpec> items) : items_(items), menu_(::CreatePopupMenu()) {
  if (!menu_) return;
  UINT id = 1;
  for (const auto& item : items_) {
    // An item whose caption is exactly "-" becomes a separator.
    if (std::string_view(item.Caption) == "-") {
      ::AppendMenuW(menu_.Get(), MF_SEPARATOR, id, nullptr);
    } else {
      ::AppendMenuW(menu_.Get(), MF_STRING, id, Widen(item.Caption).c_str());
    }
    ++id;
  }
}

UINT PopupMenu::CommandOf(ControlId item) const noexcept {
  if (!item.IsSet()) return 0;
  for (std::size_t i = 0; i < items_.size(); ++i) {
    if (items_[i].Id == item) return static_cast<UINT>(i + 1);
  }
  return 0;
}

void PopupMenu::Enable(ControlId item, bool enabled) noexcept {
  if (const UINT id = CommandOf(item); id != 0 && menu_) {
    ::EnableMenuItem(menu_.Get(), id, MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
  }
}

bool PopupMenu::Enabled(ControlId item) const noexcept {
  const UINT id = CommandOf(item);
  if (id == 0 || !menu_) return false;
  const UINT state = ::GetMenuState(menu_.Get(), id, MF_BYCOMMAND);
  // GetMenuState returns -1 for an item the menu does not have, which counts as not enabled.
  return state != static_cast<UINT>(-1) && (state & (MF_GRAYED | MF_DISABLED)) == 0;
}

void PopupMenu::Check(ControlId item, bool checked) noexcept {
  if (const UINT id = CommandOf(item); id != 0 && menu_) {
    ::CheckMenuItem(menu_.Get(), id, MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
  }
}

ControlId PopupMenu::Track(HWND owner, POINT screen) const noexcept {
  if (!menu_) return {};
  // TPM_RETURNCMD makes the choice come back as the return value, so no WM_COMMAND reaches the
  // owner. 0 means the menu was dismissed.
  const auto id = static_cast<UINT>(::TrackPopupMenu(menu_.Get(), TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_LEFTALIGN,
                                                     screen.x, screen.y, 0, owner, nullptr));
  // Lets the menu close properly when the user clicks elsewhere next time.
  ::PostMessageW(owner, WM_NULL, 0, 0);
  // A command outside the table counts as no choice.
  if (id == 0 || id > items_.size()) return {};
  return items_[id - 1].Id;
}

}  // namespace kavelin::ui::win32
