#pragma once
// The report-view list (SysListView32 of comctl32 v6) of the window layer, as
// the lists of the rule manager, the recent-programs picker and the log viewer
// use it. The form makes the control from its table (columns, options); this
// wrapper works on it by handle and owns nothing.
//
// Items are numbered from 0 here. A virtual list (kListVirtual) holds no
// items of its own: it asks its form for the text and icon of each row it
// draws (Form::OnListItem) and only keeps the selection.
#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

namespace kavelin::ui::win32 {

class ListView {
 public:
  explicit ListView(HWND list) noexcept : list_(list) {}
  [[nodiscard]] HWND Handle() const noexcept { return list_; }

  [[nodiscard]] int Count() const noexcept;
  // Inserts at position (Count() or more appends); returns the item's
  // position, or -1 when the list refuses it. image -1 shows no icon.
  int Insert(int position, const std::string& text, int image = -1) noexcept;
  void Clear() noexcept;

  // A virtual list's row count; the selection is cleared, since it is held by position.
  void SetVirtualCount(int count) noexcept;

  [[nodiscard]] bool Selected(int item) const noexcept;
  void SetSelected(int item, bool selected) noexcept;
  void SelectAll(bool selected) noexcept;
  // The selected positions, in ascending order.
  [[nodiscard]] std::vector<int> SelectedItems() const;
  [[nodiscard]] bool Checked(int item) const noexcept;
  void SetChecked(int item, bool checked) noexcept;

  // The item under a point of the list's client area, or -1.
  [[nodiscard]] int HitTest(POINT client) const noexcept;
  void SetSmallImages(HIMAGELIST images) noexcept;
  void SetColumnWidth(int column, int pixels) noexcept;

 private:
  HWND list_;
};

// The number of selected items of a list view.
[[nodiscard]] int SelectedCount(HWND list) noexcept;
// Leaves the list with no item selected and none current.
void ClearSelection(HWND list) noexcept;
// Gives the column header a flat look: it no longer draws or acts as
// buttons, however the list was created (a list that does not sort by its
// header has a flat one already, and stays so).
void MakeHeaderFlat(HWND list) noexcept;

// The selected tab of a tab strip, from 0, or -1; and selecting one (without
// the change being reported to the form, as for a choice made in code).
[[nodiscard]] int SelectedTab(HWND tabs) noexcept;
void SelectTab(HWND tabs, int tab) noexcept;

}  // namespace kavelin::ui::win32
