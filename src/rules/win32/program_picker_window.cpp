/*
 * Win32 view behind ProgramPicker. AppForm turns clicks, list presses, close and destroy into
 * calls on the attached picker, and does nothing for them before Attach. ProgramPickerWindow
 * carries out the picker's requests to load, show, fill and read the checked list. The icon cache
 * lives only from Load until the window is destroyed, and the list calls act only once Load has
 * made the window.
 */
#include "rules/win32/program_picker_window.h"

#include <commctrl.h>

#include "common/diagnostics.h"
#include "rules/rule_windows_table.h"
#include "ui/twips.h"
#include "ui/win32/list_view.h"

namespace kavelin::rules::win32 {

using ui::win32::ListView;

using C = ProgramPickerControl;

namespace {

// Called from the picker's commands, which have no one to tell: the window
// stays usable, and what it could not show is written down.
void NoteFailure(const char* what) noexcept { diagnostics::Note({.Source = "program picker", .What = what}); }

}  // namespace

// ---- the picker ----

void AppForm::LayOut() {
  // The list fills what LayOutPicker leaves above the status bar; the button panel keeps its own
  // size and only moves to the layout's left edge at the top.
  const ui::TwipsRect bar = ControlPlace(C::StatusBar);
  const PickerLayout layout = LayOutPicker(ClientWidthTwips(), ClientHeightTwips(), bar.Height);
  PlaceControl(C::List, layout.List);
  const ui::TwipsRect panel = ControlPlace(C::ButtonPanel);
  PlaceControl(C::ButtonPanel, {layout.PanelLeft, 0, panel.Width, panel.Height});
}

void AppForm::OnClick(const ui::ControlSpec& control) {
  ProgramPicker* picker = owner_.picker_;
  if (picker == nullptr) return;
  switch (IdOf(control)) {
    case C::AddButton: picker->Add(false); break;  // may destroy this window
    case C::AddAllButton: picker->Add(true); break;
    case C::SelectAllButton: picker->CheckAll(); break;
    case C::InvertButton: picker->InvertChecks(); break;
    default: break;
  }
}

void AppForm::OnListMouse(const ui::ControlSpec&, int, bool down, POINT clientPixels) {
  const HWND list = Control(C::List);
  // A press on empty space, away from any row, drops the selection.
  if (down && ListView(list).HitTest(clientPixels) < 0) ui::win32::ClearSelection(list);
}

LRESULT AppForm::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  // The picker hears of the close first; default handling then goes on as usual.
  if (message == WM_CLOSE && owner_.picker_ != nullptr) owner_.picker_->Closing();
  return DefaultHandling(message, wParam, lParam);
}

void AppForm::OnDestroyed() {
  // The icon cache goes with the window; the next Load makes a new one.
  owner_.icons_.reset();
  if (owner_.picker_ != nullptr) owner_.picker_->Closed();
}

// ---- the view ----

bool ProgramPickerWindow::Load() noexcept {
  try {
    // The owner is asked for at each load, so the picker sits over whatever window the callback
    // gives then; with no callback it has no owner.
    const HWND owner = owner_ ? owner_() : nullptr;
    if (!form_.Create(ProgramPickerForm(), owner)) return false;
    const HWND list = form_.Control(C::List);
    icons_ = std::make_unique<ui::win32::FileIconCache>(false);
    ListView(list).SetSmallImages(icons_->Images());
    ui::win32::MakeHeaderFlat(list);
    form_.LayOut();
    return true;
  } catch (...) {
    NoteFailure("no memory to make the picker window");
    // Reports whether a window was made before the failure, even one not fully set up.
    return form_.IsOpen();
  }
}

void ProgramPickerWindow::Show() noexcept {
  const HWND window = form_.Handle();
  if (window == nullptr) return;
  // Only a hidden window is centred, so one already shown stays where it was; if the owner or
  // either rectangle is unknown, it is shown unmoved.
  if (!::IsWindowVisible(window)) {
    // Centred on the window that owns it.
    RECT owner{}, own{};
    const HWND ownerWindow = ::GetWindow(window, GW_OWNER);
    if (ownerWindow != nullptr && ::GetWindowRect(ownerWindow, &owner) && ::GetWindowRect(window, &own)) {
      ::SetWindowPos(window, nullptr, owner.left + ui::CentredStart(owner.right - owner.left, own.right - own.left),
                     owner.top + ui::CentredStart(owner.bottom - owner.top, own.bottom - own.top), 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
  ::ShowWindow(window, SW_SHOW);
  ::SetForegroundWindow(window);
}

void ProgramPickerWindow::Hide() noexcept {
  if (form_.IsOpen()) ::ShowWindow(form_.Handle(), SW_HIDE);
}

void ProgramPickerWindow::Unload() noexcept {
  if (form_.IsOpen()) ::DestroyWindow(form_.Handle());
}

void ProgramPickerWindow::ShowPrograms(const std::vector<std::string>& paths) noexcept {
  const HWND list = form_.Control(C::List);
  if (list == nullptr) return;
  try {
    ListView view(list);
    ::SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    view.Clear();
    for (std::size_t i = 0; i < paths.size(); ++i) {
      // -1 is passed for every row when there is no icon cache.
      const int image = icons_ ? icons_->IndexOf(paths[i]) : -1;
      view.Insert(static_cast<int>(i), paths[i], image);
    }
    ::SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    ui::win32::ClearSelection(list);
  } catch (...) {
    // Redraw is turned back on so a failed fill does not leave the list frozen.
    NoteFailure("no memory to list the programs");
    ::SendMessageW(list, WM_SETREDRAW, TRUE, 0);
  }
}

void ProgramPickerWindow::ShowStatus(const std::string& text) noexcept {
  try {
    form_.SetText(C::StatusBar, text);
  } catch (...) {
    NoteFailure("no memory to show the status");
  }
}

std::vector<bool> ProgramPickerWindow::CheckMarks() const {
  const HWND list = form_.Control(C::List);
  std::vector<bool> marks;
  if (list == nullptr) return marks;
  const ListView view(list);
  // One mark per row, in row order; with no list the vector is empty.
  for (int i = 0; i < view.Count(); ++i) marks.push_back(view.Checked(i));
  return marks;
}

void ProgramPickerWindow::SetCheckMarks(const std::vector<bool>& marks) noexcept {
  const HWND list = form_.Control(C::List);
  if (list == nullptr) return;
  ListView view(list);
  // Only as many rows as both the list and marks have are set; other rows keep their ticks and
  // extra marks are ignored.
  for (int i = 0; i < view.Count() && static_cast<std::size_t>(i) < marks.size(); ++i) {
    view.SetChecked(i, marks[static_cast<std::size_t>(i)]);
  }
}

void ProgramPickerWindow::SetBusy(bool busy) noexcept {
  ::SetCursor(::LoadCursorW(nullptr, busy ? IDC_WAIT : IDC_ARROW));
}

}  // namespace kavelin::rules::win32
