/*
 * Works on a list view or tab strip by sending it messages through the handle it was given. Items
 * are numbered from 0, and an item of -1 in a state change applies it to every item.
 */
#include "ui/win32/list_view.h"

#include "common/diagnostics.h"
#include "platform/win32/wide_text.h"

namespace kavelin::ui::win32 {

using platform::win32::Widen;

int ListView::Count() const noexcept { return static_cast<int>(::SendMessageW(list_, LVM_GETITEMCOUNT, 0, 0)); }

// Widen can throw. That is caught here and reported as -1, like a row the list itself refused.
int ListView::Insert(int position, const std::string& text, int image) noexcept {
  try {
    std::wstring wide = Widen(text);
    LVITEMW item{};
    // The image is only sent when it is 0 or more, so -1 leaves the row without an icon.
    item.mask = LVIF_TEXT | (image >= 0 ? LVIF_IMAGE : 0);
    item.iItem = position;
    // pszText points into wide, which lives until SendMessageW has returned.
    item.pszText = wide.data();
    item.iImage = image;
    return static_cast<int>(::SendMessageW(list_, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
  } catch (...) {
    // Told as a row not added, as the list itself would; the missing row is written down.
    diagnostics::Note({.Source = "ui", .What = "no memory to add a row to a list", .Path = text});
    return -1;
  }
}

void ListView::Clear() noexcept { ::SendMessageW(list_, LVM_DELETEALLITEMS, 0, 0); }

// The selection is cleared before the count changes. LVSICF_NOSCROLL keeps the scroll position,
// and the invalidation redraws rows that now show other data.
void ListView::SetVirtualCount(int count) noexcept {
  ClearSelection(list_);
  ::SendMessageW(list_, LVM_SETITEMCOUNT, static_cast<WPARAM>(count), LVSICF_NOSCROLL);
  ::InvalidateRect(list_, nullptr, TRUE);
}

bool ListView::Selected(int item) const noexcept {
  return (::SendMessageW(list_, LVM_GETITEMSTATE, static_cast<WPARAM>(item), LVIS_SELECTED) & LVIS_SELECTED) != 0;
}

void ListView::SetSelected(int item, bool selected) noexcept {
  LVITEMW change{};
  change.stateMask = LVIS_SELECTED;
  change.state = selected ? LVIS_SELECTED : 0;
  ::SendMessageW(list_, LVM_SETITEMSTATE, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&change));
}

void ListView::SelectAll(bool selected) noexcept { SetSelected(-1, selected); }

std::vector<int> ListView::SelectedItems() const {
  std::vector<int> items;
  // Starting from -1 searches from the first item. The loop ends when no item is left, or when a
  // position does not come after the last one taken, so it cannot go round forever.
  for (int item = -1;;) {
    item = static_cast<int>(::SendMessageW(list_, LVM_GETNEXTITEM, static_cast<WPARAM>(item), LVNI_SELECTED));
    if (item < 0 || (!items.empty() && item <= items.back())) break;
    items.push_back(item);
  }
  return items;
}

bool ListView::Checked(int item) const noexcept {
  // The check box is the state image: 1 clear, 2 ticked.
  const auto state = ::SendMessageW(list_, LVM_GETITEMSTATE, static_cast<WPARAM>(item), LVIS_STATEIMAGEMASK);
  // The state image index sits in bits 12 to 15: a ticked item's 0x2000 shifted right by 12 gives
  // 2.
  return ((static_cast<UINT>(state) & LVIS_STATEIMAGEMASK) >> 12) == 2;
}

void ListView::SetChecked(int item, bool checked) noexcept {
  LVITEMW change{};
  change.stateMask = LVIS_STATEIMAGEMASK;
  change.state = INDEXTOSTATEIMAGEMASK(checked ? 2 : 1);
  ::SendMessageW(list_, LVM_SETITEMSTATE, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&change));
}

int ListView::HitTest(POINT client) const noexcept {
  LVHITTESTINFO hit{};
  hit.pt = client;
  const int item = static_cast<int>(::SendMessageW(list_, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
  // Only a point on an item's icon, label or state image counts; other parts of the row give -1.
  return item >= 0 && (hit.flags & LVHT_ONITEM) != 0 ? item : -1;
}

void ListView::SetSmallImages(HIMAGELIST images) noexcept {
  ::SendMessageW(list_, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(images));
}

void ListView::SetColumnWidth(int column, int pixels) noexcept {
  ::SendMessageW(list_, LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(column), MAKELPARAM(pixels, 0));
}

int SelectedCount(HWND list) noexcept { return static_cast<int>(::SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0)); }

void ClearSelection(HWND list) noexcept {
  // Every item loses both the selection and the focus: none is current.
  LVITEMW change{};
  // Both bits in the mask with state 0 clear both. Setting the selection mark to -1 afterwards
  // also drops the anchor that a Shift+click would extend from.
  change.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  change.state = 0;
  ::SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&change));
  ::SendMessageW(list, LVM_SETSELECTIONMARK, 0, -1);
}

void MakeHeaderFlat(HWND list) noexcept {
  const HWND header = reinterpret_cast<HWND>(::SendMessageW(list, LVM_GETHEADER, 0, 0));
  if (header == nullptr) return;
  // Removing HDS_BUTTONS changes the style in place; the invalidation repaints the header in its
  // new look.
  const LONG_PTR style = ::GetWindowLongPtrW(header, GWL_STYLE);
  ::SetWindowLongPtrW(header, GWL_STYLE, style & ~static_cast<LONG_PTR>(HDS_BUTTONS));
  ::InvalidateRect(header, nullptr, TRUE);
}

int SelectedTab(HWND tabs) noexcept { return static_cast<int>(::SendMessageW(tabs, TCM_GETCURSEL, 0, 0)); }

void SelectTab(HWND tabs, int tab) noexcept { ::SendMessageW(tabs, TCM_SETCURSEL, static_cast<WPARAM>(tab), 0); }

}  // namespace kavelin::ui::win32
