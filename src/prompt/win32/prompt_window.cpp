/*
 * Puts the decision prompt on screen with Win32 and reports the user's actions back to it.
 * MonitorForm turns clicks, hovers, mouse moves and drags on the prompt window into calls on the
 * DecisionPrompt that PromptWindow holds. TipForm does the same for presses on the tip.
 * PromptWindow carries out the view's calls by setting control texts, check states and window
 * places, converting between pixels and twips through the forms. User actions reach the prompt
 * only through owner_.Prompt(), so none is reported until ReportTo has run. Icons are read at once
 * or under an errand deadline, and a shared system icon stands in for a file that has none.
 */
#include "prompt/win32/prompt_window.h"

#include <commctrl.h>
#include <shellapi.h>

#include <array>
#include <cmath>

#include "common/diagnostics.h"
#include "platform/win32/wide_text.h"
#include "prompt/prompt_table.h"
#include "prompt/waiting_texts.h"
#include "ui/win32/gdi_scope.h"
#include "ui/win32/window_helpers.h"

namespace kavelin::prompt::win32 {

using platform::win32::Widen;

namespace {

// The window's parts are called from its messages, which have no one to
// tell: what could not be shown is written down, and the window stays usable.
void NoteFailure(const char* what, const std::string& path = {}) noexcept {
  diagnostics::Note({.Source = "prompt window", .What = what, .Path = path});
}

// The same id goes to SetWindowSubclass and RemoveWindowSubclass; the removal only finds the
// subclass if the two match.
constexpr UINT_PTR kPathSubclassId = 2;
using C = PromptControl;

// The option button of each action.
struct OptionButton {
  C Button;
  PromptOption Option;
};
// OnClick maps a pressed button to its option through this table, and ShowChoices uses it to set
// each button's check.
constexpr std::array<OptionButton, 4> kOptionButtons = {{{C::AllowOption, PromptOption::Allow},
                                                         {C::BlockOption, PromptOption::Block},
                                                         {C::TrustOption, PromptOption::Trust},
                                                         {C::BanOption, PromptOption::Ban}}};

// The label that shows each panel text; FileName, and any value outside the three cases, falls
// through to the program's path.
C LabelOf(PanelText label) noexcept {
  switch (label) {
    case PanelText::Param: return C::Params;
    case PanelText::Parent: return C::ParentPath;
    case PanelText::FileName: break;
  }
  return C::ProgramPath;
}

// Half-open: the right and bottom edges are outside, so a rect at Left 100 with Width 50 holds x
// from 100 to 149 but not 150.
bool Contains(const ui::TwipsRect& rect, int x, int y) noexcept {
  return x >= rect.Left && x < rect.Left + rect.Width && y >= rect.Top && y < rect.Top + rect.Height;
}

// The first large icon of the file; none for a file without icons or a path that is no file.
ui::win32::UniqueIcon FirstIconOf(const std::string& path) noexcept {
  // An empty path gives no icon without calling the shell.
  if (path.empty()) return {};
  try {
    HICON large = nullptr;
    // Asks for one large icon at index 0 and no small one; a count of 0 means nothing was
    // extracted and large is still null.
    if (::ExtractIconExW(Widen(path).c_str(), 0, &large, nullptr, 1) == 0) return {};
    return ui::win32::UniqueIcon(large);
  } catch (...) {
    NoteFailure("no memory to find a program's icon", path);
    return {};
  }
}

RECT WindowRectOf(HWND window) noexcept {
  RECT rect{};
  // A null window gives an all-zero rect, so every size or place derived from it is zero.
  if (window != nullptr) ::GetWindowRect(window, &rect);
  return rect;
}

}  // namespace

// ---- the prompt ----

void MonitorForm::OnCreated() {
  // The etched line between the program's facts and its parent's.
  ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_ETCHEDHORZ, ToPixels(kSeparatorLeft),
                    ToPixels(kSeparatorTop), ToPixels(kSeparatorRight - kSeparatorLeft), 2, Handle(), nullptr,
                    ::GetModuleHandleW(nullptr), nullptr);
  // Each path label is subclassed with this form as its data, so PathProc can reach the owner and
  // its prompt.
  for (const C path : {C::ProgramPath, C::ParentPath}) {
    if (const HWND label = Control(path)) {
      ::SetWindowSubclass(label, PathProc, kPathSubclassId, reinterpret_cast<DWORD_PTR>(this));
    }
  }
}

LRESULT CALLBACK MonitorForm::PathProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                       DWORD_PTR data) noexcept {
  try {
    // data is the MonitorForm registered in OnCreated.
    auto* form = reinterpret_cast<MonitorForm*>(data);
    switch (message) {
      case WM_RBUTTONDOWN:
      case WM_MBUTTONDOWN:
        if (DecisionPrompt* prompt = form->owner_.Prompt()) {
          // The handle tells the two labels apart: anything that is not the parent's label counts
          // as the program's path.
          prompt->ClickPath(window == form->Control(C::ParentPath) ? PanelText::Parent : PanelText::FileName);
        }
        // Returning 0 keeps the press from the default handling, even when no prompt is set yet.
        return 0;
      // The subclass is removed on the label's last message, then the message still goes on to
      // DefSubclassProc below.
      case WM_NCDESTROY: ::RemoveWindowSubclass(window, PathProc, kPathSubclassId); break;
      default: break;
    }
  } catch (...) {
    NoteFailure("handling a click on a path failed");
  }
  return ::DefSubclassProc(window, message, wParam, lParam);
}

const ui::ControlSpec* MonitorForm::ControlAt(POINT clientPixels) const noexcept {
  const int x = ToTwips(clientPixels.x);
  const int y = ToTwips(clientPixels.y);
  // Walks the table in order, so the first visible match wins; frames are skipped so their surface
  // counts as the window's own for dragging and hovering.
  for (const ui::ControlSpec& control : PromptForm().Controls) {
    if (control.Kind == ui::ControlKind::Frame) continue;
    const HWND window = Control(IdOf(control));
    // Hidden controls, such as BlockAll while none waits, do not catch the mouse.
    if (window == nullptr || !::IsWindowVisible(window)) continue;
    if (Contains(ControlPlace(IdOf(control)), x, y)) return &control;
  }
  return nullptr;
}

void MonitorForm::OnClick(const ui::ControlSpec& control) {
  DecisionPrompt* prompt = owner_.Prompt();
  if (prompt == nullptr) return;
  const C id = IdOf(control);
  // A press on an option button is forwarded as its option and ends the handling.
  for (const OptionButton& button : kOptionButtons) {
    if (id == button.Button) return prompt->SelectOption(button.Option);
  }
  switch (id) {
    case C::TrustScope: {
      // CB_GETCURSEL gives CB_ERR, which is negative, when nothing is selected; that case reports
      // nothing.
      const auto item = static_cast<std::int32_t>(::SendMessageW(Control(C::TrustScope), CB_GETCURSEL, 0, 0));
      if (item >= 0) prompt->ChooseTrustScope(item);
      break;
    }
    case C::KillParent:
      // The window ticks the box: a click asks for the other state.
      prompt->SetKillParent(::SendMessageW(Control(C::KillParent), BM_GETCHECK, 0, 0) != BST_CHECKED);
      break;
    case C::SameFile:
      // As with KillParent: the state before the window ticks it, inverted, is the state asked
      // for.
      prompt->SetApplyToSameFile(::SendMessageW(Control(C::SameFile), BM_GETCHECK, 0, 0) != BST_CHECKED);
      break;
    case C::BlockAll: prompt->BlockAll(); break;  // may close this window, as Commit
    case C::Commit: prompt->Commit(); break;      // may close this window: nothing of it is touched afterwards
    case C::ProgramPath: prompt->ClickPath(PanelText::FileName); break;
    case C::ParentPath: prompt->ClickPath(PanelText::Parent); break;
    case C::CopyDetails: prompt->CopyDetails(); break;
    default: break;
  }
}

void MonitorForm::OnLinkHover(const ui::ControlSpec& link) {
  DecisionPrompt* prompt = owner_.Prompt();
  if (prompt == nullptr) return;
  const C id = IdOf(link);
  // Only the two path links report a hover; any other link does nothing here.
  if (id == C::ProgramPath) prompt->HoverText(PanelText::FileName);
  if (id == C::ParentPath) prompt->HoverText(PanelText::Parent);
}

void MonitorForm::OnMouseMove(POINT clientPixels) {
  DecisionPrompt* prompt = owner_.Prompt();
  if (prompt == nullptr) return;
  // Labels let the mouse through to the window, so the command line is found
  // here. Only the panel's own surface hides the tip; a label keeps it.
  if (const ui::ControlSpec* control = ControlAt(clientPixels)) {
    // Over any label but the command line nothing happens, so a tip already shown stays.
    if (IdOf(*control) == C::Params) prompt->HoverText(PanelText::Param);
    return;
  }
  // Between controls but inside the details frame the tip is hidden; outside the frame nothing
  // changes.
  if (Contains(ControlPlace(C::DetailsFrame), ToTwips(clientPixels.x), ToTwips(clientPixels.y))) prompt->HoverPanel();
}

void MonitorForm::OnDrawPicture(const ui::ControlSpec& control, HDC dc, const RECT& area) {
  // IconOf gives null for any picture other than the two icons, so such a picture draws nothing.
  if (const HICON icon = owner_.IconOf(control)) ::DrawIcon(dc, area.left, area.top, icon);
}

LRESULT MonitorForm::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      // No caption to speak of: the window moves from any point of its
      // surface and its frames, with any button; a label or picture keeps
      // the press to itself.
      if (ControlAt({static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))}) == nullptr) {
        // The drag returns when the button is released. A press that moved
        // nothing leaves the prompt to its setting.
        const RECT before = WindowRectOf(Handle());
        ui::win32::DragWindow(Handle());
        const RECT after = WindowRectOf(Handle());
        if (before.left != after.left || before.top != after.top) {
          if (DecisionPrompt* prompt = owner_.Prompt()) prompt->WindowDragged();
        }
      }
      return 0;
    case WM_CLOSE: return 0;  // only a decision closes the prompt
    case WM_SYSCOMMAND:
      // The low four bits of wParam are used by the system, so they are masked off before the
      // comparison.
      if ((wParam & 0xFFF0) == SC_CLOSE) return 0;
      break;
    default: break;
  }
  return DefaultHandling(message, wParam, lParam);
}

// ---- the tip ----

LRESULT TipForm::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    // Returning TRUE tells the system the cursor is set, so it does not put back the class cursor.
    case WM_SETCURSOR: ::SetCursor(::LoadCursorW(nullptr, hand_ ? IDC_HAND : IDC_ARROW)); return TRUE;
    // Pressing the tip never activates it, so the prompt keeps the focus.
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      // Any of the three buttons on the tip counts as a click on it.
      if (DecisionPrompt* prompt = owner_.Prompt()) prompt->ClickTip();
      return 0;
    default: break;
  }
  return DefaultHandling(message, wParam, lParam);
}

// ---- the view ----

bool PromptWindow::Load() noexcept {
  // An open prompt is only hidden; otherwise Prepare makes the windows.
  if (monitor_.IsOpen()) {
    Show(false);
    return true;
  }
  return Prepare();
}

bool PromptWindow::Prepare() noexcept {
  // Prepare can be called again: once the prompt exists it does nothing.
  if (monitor_.IsOpen()) return true;
  try {
    if (!monitor_.Create(PromptForm(), owner_)) return false;
    const HWND window = monitor_.Handle();
    // A tool window without a close box: the only way out is to decide.
    ::SetWindowLongPtrW(window, GWL_STYLE, ::GetWindowLongPtrW(window, GWL_STYLE) & ~static_cast<LONG_PTR>(WS_SYSMENU));
    ::SetWindowPos(window, nullptr, 0, 0, 0, 0,
                   SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    const HWND combo = monitor_.Control(C::TrustScope);
    // The combo's item indexes follow kTrustScopeItems, and both CB_SETCURSEL in ShowChoices and
    // ChooseTrustScope use those indexes.
    for (const char* item : kTrustScopeItems) {
      ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Widen(item).c_str()));
    }
    // A shared system icon, drawn for any file without one of its own.
    fallbackIcon_ = ::LoadIconW(nullptr, IDI_APPLICATION);
    // Without it a cut text shows no tip; the prompt itself works.
    if (!tip_.Create(PromptTipForm(), owner_)) NoteFailure("making the tip window failed");
    return true;
  } catch (...) {
    NoteFailure("no memory to make the prompt window");
    // If the prompt window was made before the throw, the load still counts as done.
    return monitor_.IsOpen();
  }
}

void PromptWindow::Unload() noexcept {
  // The windows stay, hidden, for the next process: see Prepare.
  HideTip();
  Show(false);
  // The windows stay, but the icons of the last program are released.
  programIcon_.Reset();
  parentIcon_.Reset();
}

void PromptWindow::Show(bool visible) noexcept {
  if (monitor_.IsOpen()) ::ShowWindow(monitor_.Handle(), visible ? SW_SHOW : SW_HIDE);
}

void PromptWindow::ScreenSize(std::int32_t& width, std::int32_t& height) noexcept {
  // The primary screen's size in pixels, converted to twips by the prompt's scale.
  width = monitor_.ToTwips(::GetSystemMetrics(SM_CXSCREEN));
  height = monitor_.ToTwips(::GetSystemMetrics(SM_CYSCREEN));
}

void PromptWindow::WindowSize(std::int32_t& width, std::int32_t& height) noexcept {
  const RECT rect = WindowRectOf(monitor_.Handle());
  width = monitor_.ToTwips(rect.right - rect.left);
  height = monitor_.ToTwips(rect.bottom - rect.top);
}

void PromptWindow::MoveTo(PromptPlace place) noexcept {
  ::SetWindowPos(monitor_.Handle(), nullptr, monitor_.ToPixels(static_cast<int>(std::lround(place.Left))),
                 monitor_.ToPixels(static_cast<int>(std::lround(place.Top))), 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void PromptWindow::Position(PromptPos& place) noexcept {
  // With no window the caller's place is left as it was.
  if (!monitor_.IsOpen()) return;
  const RECT rect = WindowRectOf(monitor_.Handle());
  place = {monitor_.ToTwips(rect.left), monitor_.ToTwips(rect.top)};
}

void PromptWindow::MakeTopmost() noexcept {
  if (monitor_.IsOpen()) ui::win32::SetTopmost(monitor_.Handle(), true);
  if (tip_.IsOpen()) ui::win32::SetTopmost(tip_.Handle(), true);
}

void PromptWindow::ShowChoices(const PromptChoices& choices) noexcept {
  for (const OptionButton& button : kOptionButtons) {
    ::SendMessageW(monitor_.Control(button.Button), BM_SETCHECK,
                   choices.Option == button.Option ? BST_CHECKED : BST_UNCHECKED, 0);
  }
  ::EnableWindow(monitor_.Control(C::TrustOption), choices.TrustEnabled ? TRUE : FALSE);
  const HWND combo = monitor_.Control(C::TrustScope);
  ::SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(choices.TrustScope), 0);
  ::EnableWindow(combo, choices.ComboEnabled ? TRUE : FALSE);
  const HWND check = monitor_.Control(C::KillParent);
  ::SendMessageW(check, BM_SETCHECK, choices.KillParent ? BST_CHECKED : BST_UNCHECKED, 0);
  ::EnableWindow(check, choices.CheckEnabled ? TRUE : FALSE);
  try {
    const bool waiting = choices.Waiting > 0;
    monitor_.SetText(C::WaitingCount, WaitingText(choices.Waiting));
    ::ShowWindow(monitor_.Control(C::BlockAll), waiting ? SW_SHOWNA : SW_HIDE);
    const HWND sameFile = monitor_.Control(C::SameFile);
    // The text is set only while some wait; otherwise the box keeps its last text but is hidden
    // below.
    if (choices.SameFileWaiting > 0) ::SetWindowTextW(sameFile, Widen(SameFileText(choices.SameFileWaiting)).c_str());
    ::SendMessageW(sameFile, BM_SETCHECK, choices.ApplyToSameFile ? BST_CHECKED : BST_UNCHECKED, 0);
    ::ShowWindow(sameFile, choices.SameFileWaiting > 0 ? SW_SHOWNA : SW_HIDE);
  } catch (...) {
    NoteFailure("no memory to show the waiting programs");
  }
}

std::int32_t PromptWindow::TextWidth(PanelText label, const std::string& text) noexcept {
  try {
    const HWND control = monitor_.Control(LabelOf(label));
    // A label without a window measures 0.
    if (control == nullptr) return 0;
    // The text is measured in the label's own font, in pixels, then turned into twips.
    return monitor_.ToTwips(ui::win32::MeasureText(control, Widen(text)).cx);
  } catch (...) {
    NoteFailure("no memory to measure a text", text);
    return 0;
  }
}

void PromptWindow::ShowDetails(const DetailsPanel& panel) noexcept {
  try {
    monitor_.SetText(C::ProgramPath, panel.FileName);
    monitor_.SetText(C::Params, panel.Param);
    monitor_.SetText(C::ParentPath, panel.Parent);
    monitor_.SetText(C::Pid, panel.Pid);
    monitor_.SetText(C::ParentPid, panel.ParentPid);
    monitor_.SetText(C::Size, panel.Size);
    monitor_.SetText(C::Company, panel.Company);
    monitor_.SetText(C::Description, panel.Description);
    monitor_.SetText(C::ParentCompany, panel.ParentCompany);
    monitor_.SetText(C::ParentDescription, panel.ParentDescription);
    monitor_.SetText(C::Signer, panel.Signer);
    monitor_.SetText(C::ParentSigner, panel.ParentSigner);
    monitor_.SetText(C::UpdateNote, NoteLine(panel));
  } catch (...) {
    NoteFailure("no memory to show the details", panel.FileName);
  }
}

void PromptWindow::DrawIcons(const std::string& programPath, const std::string& parentPath) noexcept {
  // The old icons go first, so a failure or a late read leaves both empty and the fallback is
  // drawn.
  programIcon_.Reset();
  parentIcon_.Reset();
  // Without errands the files are read here, on the window's thread.
  if (errands_ == nullptr) {
    programIcon_ = FirstIconOf(programPath);
    parentIcon_ = FirstIconOf(parentPath);
  } else {
    try {
      // The errand may outlive this call: it owns the paths and the icons;
      // icons it reads too late go with it.
      struct Errand {
        std::string ProgramPath;
        std::string ParentPath;
        ui::win32::UniqueIcon Program;
        ui::win32::UniqueIcon Parent;
      };
      // The shared pointer is copied into the task, so a read that outlives the deadline still
      // writes into live storage and frees it last.
      auto errand = std::make_shared<Errand>(Errand{programPath, parentPath, {}, {}});
      // RunWithin reports true only when the task finished within the deadline; only then are its
      // icons taken.
      if (errands_->RunWithin(kPresentedFilesDeadline, [errand](ErrandPlatform&) {
            errand->Program = FirstIconOf(errand->ProgramPath);
            errand->Parent = FirstIconOf(errand->ParentPath);
          })) {
        programIcon_ = std::move(errand->Program);
        parentIcon_ = std::move(errand->Parent);
      } else {
        NoteFailure("reading a presented program's icons took too long: shown without them", programPath);
      }
    } catch (...) {
      NoteFailure("no memory to read a program's icons", programPath);
    }
  }
  // Redrawing the pictures makes OnDrawPicture paint the new icons, or the fallback.
  monitor_.Redraw(C::ProgramIcon);
  monitor_.Redraw(C::ParentIcon);
}

HICON PromptWindow::IconOf(const ui::ControlSpec& picture) const noexcept {
  const C id = MonitorForm::IdOf(picture);
  const ui::win32::UniqueIcon* icon = id == C::ProgramIcon  ? &programIcon_
                                      : id == C::ParentIcon ? &parentIcon_
                                                            : nullptr;
  if (icon == nullptr) return nullptr;
  // An empty icon is drawn as the fallback.
  return icon->Valid() ? icon->Get() : fallbackIcon_;
}

void PromptWindow::TextScreenPlace(PanelText label, std::int32_t& left, std::int32_t& top) noexcept {
  // The label's place on the screen, not within the prompt, since the tip is a window of its own.
  const RECT rect = WindowRectOf(monitor_.Control(LabelOf(label)));
  left = monitor_.ToTwips(rect.left);
  top = monitor_.ToTwips(rect.top);
}

void PromptWindow::TipSize(const std::string& text, std::int32_t& width, std::int32_t& height) noexcept {
  try {
    // Setting the text resizes the label, whose rect then gives the tip's size; if it fails the
    // old text is measured.
    tip_.SetText(PromptTipControl::Text, text);
  } catch (...) {
    NoteFailure("no memory to show a tip", text);
  }
  // With no tip window both sizes come out zero.
  const RECT rect = WindowRectOf(tip_.Control(PromptTipControl::Text));
  width = tip_.ToTwips(rect.right - rect.left);
  height = tip_.ToTwips(rect.bottom - rect.top);
}

void PromptWindow::ShowTip(const std::string& text, std::int32_t left, std::int32_t top, bool hand) noexcept {
  // Without a tip window a cut text just shows no tip.
  if (!tip_.IsOpen()) return;
  try {
    tip_.SetText(PromptTipControl::Text, text);
  } catch (...) {
    NoteFailure("no memory to show a tip", text);
  }
  const RECT label = WindowRectOf(tip_.Control(PromptTipControl::Text));
  tip_.SetHandPointer(hand);
  ::SetWindowPos(tip_.Handle(), HWND_TOPMOST, tip_.ToPixels(left), tip_.ToPixels(top), label.right - label.left,
                 label.bottom - label.top, SWP_NOACTIVATE);
  ::ShowWindow(tip_.Handle(), SW_SHOWNA);
}

void PromptWindow::HideTip() noexcept {
  if (tip_.IsOpen()) ::ShowWindow(tip_.Handle(), SW_HIDE);
}

}  // namespace kavelin::prompt::win32
