/*
 * Win32 view behind RuleManager, with three stacked lists indexed 0 to 2. TrustForm routes button
 * clicks, the add and context menus, list presses, tab changes and virtual-list row requests to
 * the attached manager; before Attach, the handlers that forward to it do nothing.
 * RuleManagerWindow carries out the manager's requests on those lists. The lists hold no data:
 * SetVirtualCount only gives a row count, and each row's text comes through OnListItem. Icon
 * caches live from Load until the window is destroyed, while the menus are made once and kept.
 */
#include "rules/win32/rule_manager_window.h"

#include <commctrl.h>

#include "common/diagnostics.h"
#include "rules/rule_windows_table.h"
#include "ui/win32/file_dialogs.h"
#include "ui/win32/list_view.h"

namespace kavelin::rules::win32 {

using ui::win32::ListView;

using C = RuleManagerControl;

namespace {

// Called from the manager's commands, which have no one to tell: the window
// stays usable, and what it could not show is written down.
void NoteFailure(const char* what) noexcept { diagnostics::Note({.Source = "rule manager", .What = what}); }

}  // namespace

// ---- the rule manager ----

void TrustForm::LayOut() {
  const ui::TwipsRect bar = ControlPlace(C::StatusBar);
  // The status bar's height is passed so the layout can keep the tabs and lists above it.
  const RuleManagerLayout layout =
      LayOutRuleManager(ClientWidthTwips(), ClientHeightTwips(), bar.Height, kRulePanelWidth);
  // Each step that fails is skipped: a negative size is refused.
  PlaceControl(C::Tabs, layout.Tabs);
  const ui::TwipsRect panel = ControlPlace(C::ButtonPanel);
  PlaceControl(C::ButtonPanel, {layout.PanelLeft, kRulePanelTop, panel.Width, panel.Height});
  // All three lists share one place, since only one shows at a time.
  for (const C list : kRuleLists) PlaceControl(list, layout.List);
}

void TrustForm::OnClick(const ui::ControlSpec& control) {
  RuleManager* manager = owner_.manager_;
  if (manager == nullptr) return;
  switch (IdOf(control)) {
    case C::AddButton: {
      // The add menu drops below the button.
      const ui::TwipsRect panel = ControlPlace(C::ButtonPanel);
      const ui::TwipsRect button = ControlPlace(C::AddButton);
      // The menu's top-left is the button's left edge, one button height below the panel's top,
      // turned into screen pixels.
      POINT at{ToPixels(button.Left), ToPixels(panel.Top + button.Height)};
      ::ClientToScreen(Handle(), &at);
      if (owner_.addMenu_) {
        if (const auto item = owner_.addMenu_->Track(Handle(), at)) RunAddMenuItem(*item);
      }
      // The count is refreshed whether or not an item was chosen, reading manager_ afresh rather
      // than the copy taken before the menu ran.
      if (owner_.manager_ != nullptr) owner_.manager_->UpdateRuleCount();
      break;
    }
    case C::DeleteButton: manager->DeleteSelected(); break;
    case C::SelectAllButton: manager->SelectAll(); break;
    case C::SelectNoneButton: manager->SelectNone(); break;
    default: break;
  }
}

void TrustForm::RunListMenuItem(RuleListMenuItem item) {
  RuleManager* manager = owner_.manager_;
  if (manager == nullptr) return;
  switch (item) {
    case RuleListMenuItem::Add: manager->AddFromFile(); break;
    case RuleListMenuItem::Delete: manager->DeleteSelected(); break;
    case RuleListMenuItem::Copy: manager->CopySelected(); break;
    case RuleListMenuItem::ExportPolicy: manager->ExportAsPolicy(); break;
    // Count marks the end of the items and runs nothing.
    case RuleListMenuItem::Count: break;
  }
}

void TrustForm::RunAddMenuItem(RuleAddMenuItem item) {
  RuleManager* manager = owner_.manager_;
  if (manager == nullptr) return;
  switch (item) {
    case RuleAddMenuItem::RecentPrograms:
      if (owner_.openPicker_) owner_.openPicker_();
      break;
    case RuleAddMenuItem::ChooseFile: manager->AddFromFile(); break;
    case RuleAddMenuItem::Count: break;
  }
}

void TrustForm::OnListMouse(const ui::ControlSpec& list, int button, bool down, POINT clientPixels) {
  RuleManager* manager = owner_.manager_;
  const int index = owner_.ListOf(list);
  if (manager == nullptr || index < 0) return;
  if (down) {
    // The manager is told which list was pressed and whether the press hit a row.
    manager->ListMouseDown(index, ListView(owner_.List(index)).HitTest(clientPixels) >= 0);
    return;
  }
  // Only a release of button 2 opens the context menu, and only once the menu exists.
  if (button != 2 || !owner_.contextMenu_) return;
  // Delete and Copy follow the manager's answer for this list; the other items keep their state.
  const bool enabled = manager->ContextMenuEnabled(index);
  owner_.contextMenu_->Enable(RuleListMenuItem::Delete, enabled);
  owner_.contextMenu_->Enable(RuleListMenuItem::Copy, enabled);
  POINT at{};
  ::GetCursorPos(&at);
  if (const auto item = owner_.contextMenu_->Track(Handle(), at)) RunListMenuItem(*item);
}

void TrustForm::OnListItem(const ui::ControlSpec& list, int row, int column, std::string& text, int& image) {
  RuleManager* manager = owner_.manager_;
  const int index = owner_.ListOf(list);
  if (manager == nullptr || index < 0) return;
  const auto& items = manager->List(index);
  // A row past the manager's list leaves text and image untouched.
  if (row < 0 || static_cast<std::size_t>(row) >= items.size()) return;
  const RuleItem& item = items[static_cast<std::size_t>(row)];
  // Column 0 is the shown name, with the icon looked up by path in this list's own cache; column 1
  // is the hash; any other column is the signer.
  if (column == 0) {
    text = item.Shown();
    if (const auto& icons = owner_.icons_[static_cast<std::size_t>(index)]) image = icons->IndexOf(item.Path);
  } else if (column == 1) {
    text = item.Hash;
  } else {
    text = item.Signer;
  }
}

void TrustForm::OnTabChanged(const ui::ControlSpec&, int tab) {
  if (owner_.manager_ != nullptr) owner_.manager_->ClickTab(tab);
}

void TrustForm::OnDestroyed() {
  if (owner_.manager_ != nullptr) owner_.manager_->Unloaded();
  // The caches are dropped with the window; Load makes new ones.
  for (auto& icons : owner_.icons_) icons.reset();
}

LRESULT TrustForm::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CLOSE) {
    ::DestroyWindow(Handle());
    return 0;
  }
  return DefaultHandling(message, wParam, lParam);
}

// ---- the view ----

HWND RuleManagerWindow::List(int list) const noexcept {
  // Indexes outside 0 to 2 give nullptr; ListOf is the reverse mapping, with -1 for a control that
  // is not one of the lists.
  return list >= 0 && list < 3 ? form_.Control(kRuleLists[list]) : nullptr;
}

int RuleManagerWindow::ListOf(const ui::ControlSpec& control) const noexcept {
  for (int list = 0; list < 3; ++list) {
    if (TrustForm::IdOf(control) == kRuleLists[list]) return list;
  }
  return -1;
}

bool RuleManagerWindow::Load() noexcept {
  try {
    if (!form_.Create(RuleManagerForm(), owner_)) return false;
    for (int list = 0; list < 3; ++list) {
      icons_[static_cast<std::size_t>(list)] = std::make_unique<ui::win32::FileIconCache>(false);
      ListView(List(list)).SetSmallImages(icons_[static_cast<std::size_t>(list)]->Images());
      ui::win32::MakeHeaderFlat(List(list));
    }
    // The menus outlive a destroyed window and are made only on the first Load, while the icon
    // caches are made anew each time.
    if (!contextMenu_)
      contextMenu_ = std::make_unique<ui::win32::PopupMenuOf<RuleListMenuItem>>(RuleManagerContextMenu());
    if (!addMenu_) addMenu_ = std::make_unique<ui::win32::PopupMenuOf<RuleAddMenuItem>>(RuleManagerAddMenu());
    form_.LayOut();
    form_.CentreOnScreen();
    return true;
  } catch (...) {
    NoteFailure("no memory to make the rule manager window");
    // Reports whether the window exists, even if it was left partly set up.
    return form_.IsOpen();
  }
}

void RuleManagerWindow::Show() noexcept {
  // A minimised window is restored rather than merely shown.
  const HWND window = form_.Handle();
  if (window == nullptr) return;
  ::ShowWindow(window, ::IsIconic(window) ? SW_RESTORE : SW_SHOW);
  ::SetForegroundWindow(window);
}

void RuleManagerWindow::ListChanged(int list) noexcept {
  if (manager_ == nullptr || List(list) == nullptr) return;
  // Only the row count changes; rows are fetched again through OnListItem when drawn.
  ListView(List(list)).SetVirtualCount(static_cast<int>(manager_->List(list).size()));
}

void RuleManagerWindow::RowsAddedOnTop(int list, int count) noexcept {
  if (manager_ == nullptr || List(list) == nullptr) return;
  try {
    ListView view(List(list));
    // Selected rows are shifted by count: rows 0 and 3, with 2 rows added on top, become rows 2
    // and 5.
    const std::vector<int> selected = view.SelectedItems();
    view.SetVirtualCount(static_cast<int>(manager_->List(list).size()));
    for (const int row : selected) view.SetSelected(row + count, true);
  } catch (...) {
    NoteFailure("no memory to keep the selection over new rows");
  }
}

std::vector<int> RuleManagerWindow::SelectedRows(int list) const {
  if (List(list) == nullptr) return {};
  return ListView(List(list)).SelectedItems();
}

void RuleManagerWindow::SelectAll(int list, bool selected) noexcept {
  if (List(list) != nullptr) ListView(List(list)).SelectAll(selected);
}

void RuleManagerWindow::ClearSelection(int list) noexcept {
  if (List(list) != nullptr) ui::win32::ClearSelection(List(list));
}

void RuleManagerWindow::FocusList(int list) noexcept {
  if (List(list) != nullptr) ::SetFocus(List(list));
}

void RuleManagerWindow::ShowList(int list) noexcept {
  // The three lists lie on top of each other: the one asked for comes to the front.
  for (int other = 0; other < 3; ++other) {
    if (other != list && List(other) != nullptr) ::ShowWindow(List(other), SW_HIDE);
  }
  if (const HWND shown = List(list)) {
    ::SetWindowPos(shown, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    ::InvalidateRect(shown, nullptr, TRUE);
  }
}

void RuleManagerWindow::SelectTab(int tab) noexcept {
  if (const HWND tabs = form_.Control(C::Tabs)) ui::win32::SelectTab(tabs, tab);
}

void RuleManagerWindow::ShowStatus(const std::string& text) noexcept {
  try {
    form_.SetText(C::StatusBar, text);
  } catch (...) {
    NoteFailure("no memory to show the status");
  }
}

std::string RuleManagerWindow::AskForFile(const std::string& title) {
  return ui::win32::OpenFileDialog(form_.Handle(), title);
}

std::string RuleManagerWindow::AskForRegFile(const std::string& title) {
  return ui::win32::SaveRegFileDialog(form_.Handle(), title);
}

void RuleManagerWindow::SetBusy(bool busy) noexcept {
  ::SetCursor(::LoadCursorW(nullptr, busy ? IDC_WAIT : IDC_ARROW));
}

void RuleManagerWindow::SetEnabled(bool enabled) noexcept {
  if (form_.IsOpen()) ::EnableWindow(form_.Handle(), enabled ? TRUE : FALSE);
}

void RuleManagerWindow::Repaint() noexcept {
  // Every child is invalidated and painted now rather than at the next paint cycle.
  if (form_.IsOpen()) {
    ::RedrawWindow(form_.Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  }
}

}  // namespace kavelin::rules::win32
