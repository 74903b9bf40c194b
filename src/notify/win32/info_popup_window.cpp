/*
 * Puts InfoPopup's view on Win32: InfoPopupWindow makes, places, fades and destroys one InfoForm
 * window per appearance, and keeps the decision icons and its fade-timer flag between appearances.
 * InfoForm turns the window's paint, timer and mouse messages into calls on the owner's InfoPopup,
 * which calls back into InfoPopupWindow. The message box's own mouse traffic reaches the same
 * InfoPopup through a subclass procedure installed in OnCreated. Only Create reports failure to
 * its caller; other failures are noted and the pop-up goes on.
 */
#include "notify/win32/info_popup_window.h"

#include <commctrl.h>

#include "ui/picture_ids.h"
#include "notify/info_popup_table.h"
#include "common/diagnostics.h"
#include "platform/win32/wide_text.h"
#include "ui/twips.h"
#include "ui/win32/gdi_scope.h"
#include "ui/win32/window_helpers.h"

namespace kavelin::notify::win32 {

using platform::win32::Widen;

namespace {

// The announcement's parts are called from timers and messages, which have
// no one to tell: the announcement goes on as it can, and the failure is
// written down.
void NoteFailure(const char* what) noexcept { diagnostics::Note({.Source = "notify", .What = what}); }

constexpr int kFadeTimer = 1;
constexpr int kHoldTimer = 2;
constexpr UINT_PTR kMessageSubclassId = 1;
using C = InfoPopupControl;

}  // namespace

// ---- the pop-up ----

void InfoForm::OnCreated() {
  // A negative height asks for a character height of that many pixels at the window's DPI;
  // SYMBOL_CHARSET lets the Marlett face be chosen.
  arrowFont_.Reset(::CreateFontW(-ui::PointsToPixels(kInfoArrowPoints, Dpi()), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                                 SYMBOL_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                 DEFAULT_PITCH | FF_DONTCARE, Widen(kInfoArrowFace).c_str()));
  // The message box takes the mouse itself: its movements and clicks count as the window's.
  if (const HWND message = Control(C::Message)) {
    ::SetWindowSubclass(message, MessageProc, kMessageSubclassId, reinterpret_cast<DWORD_PTR>(this));
  }
}

// Moving over the title, the icon, "x" or an arrow leaves the hold running; only the background
// re-arms it.
void InfoForm::OnMouseMove(POINT clientPixels) {
  if (PartAt(clientPixels) == Part::Background) owner_.popup_.MouseActivity();
}

// The arrows are tested first, then "x", the title and the icon, each as a half-open rectangle in
// twips; the message box is a child window, so its points come through MessageProc instead.
InfoForm::Part InfoForm::PartAt(POINT clientPixels) const noexcept {
  if (const int arrow = ArrowAt(clientPixels); arrow >= 0) return arrow == 0 ? Part::ArrowUp : Part::ArrowDown;
  const int x = ToTwips(clientPixels.x);
  const int y = ToTwips(clientPixels.y);
  const auto inside = [&](C control) {
    const ui::TwipsRect place = ControlPlace(control);
    return x >= place.Left && x < place.Left + place.Width && y >= place.Top && y < place.Top + place.Height;
  };
  if (inside(C::Close)) return Part::Close;
  if (inside(C::Title)) return Part::Title;
  if (inside(C::DecisionIcon)) return Part::Icon;
  return Part::Background;
}

// pressed_ is cleared first so that a press whose release fell elsewhere never completes a later
// click. A left double click on an arrow arrives as down, up, double click, up: the first release
// scrolls, the double click scrolls, and the last release finds nothing pressed, so two lines in
// all.
void InfoForm::ButtonDown(POINT clientPixels, bool left, bool doubleClick) {
  const Part part = PartAt(clientPixels);
  pressed_.reset();
  switch (part) {
    case Part::ArrowUp:
    case Part::ArrowDown:
      // A double click scrolls once more at its second press; a click, at its release.
      if (left && doubleClick) owner_.popup_.ScrollClick(part == Part::ArrowDown);
      if (left && !doubleClick) pressed_ = part;
      return;
    case Part::Close:
      if (left) pressed_ = part;
      return;
    case Part::Title:
    case Part::Icon: return;
    case Part::Background:
      if (left) owner_.popup_.MouseActivity();  // the window's click
      ui::win32::DragWindow(Handle());          // any button moves the window
      return;
  }
}

// pressed_ is copied and cleared before the call because Close destroys the window; a release over
// a part other than the pressed one cancels the click.
void InfoForm::ButtonUp(POINT clientPixels) {
  const std::optional<Part> pressed = pressed_;
  pressed_.reset();
  if (!pressed || PartAt(clientPixels) != *pressed) return;
  if (*pressed == Part::Close) {
    owner_.popup_.Close();  // destroys this window: nothing of it is touched afterwards
  } else {
    owner_.popup_.ScrollClick(*pressed == Part::ArrowDown);
  }
}

void InfoForm::OnTimer(int id) {
  if (id == kFadeTimer) owner_.popup_.FadeTimerTick();
  if (id == kHoldTimer) owner_.popup_.HoldTimerTick();
}

// Index 1 holds the block icon and index 0 the allow icon, as Create loads them; without a loaded
// icon the area stays blank.
void InfoForm::OnDrawPicture(const ui::ControlSpec& control, HDC dc, const RECT& area) {
  if (IdOf(control) != C::DecisionIcon) return;
  const auto& icon = owner_.icons_[owner_.icon_ == InfoIcon::Block ? 1 : 0];
  if (icon) {
    ::DrawIconEx(dc, area.left, area.top, icon.Get(), area.right - area.left, area.bottom - area.top, 0, nullptr,
                 DI_NORMAL);
  }
}

// The hit area runs from the symbol's top to the box's bottom: up covers x 4560-4754 and y
// 375-614, down the same x and y 1155-1394.
int InfoForm::ArrowAt(POINT clientPixels) const noexcept {
  const int x = ToTwips(clientPixels.x);
  const int y = ToTwips(clientPixels.y);
  int index = 0;
  for (const InfoScrollArrow* arrow : {&kInfoScrollUp, &kInfoScrollDown}) {
    const int right = arrow->BoxLeft + arrow->BoxSize;
    const int bottom = arrow->BoxTop + arrow->BoxSize;
    if (x >= arrow->BoxLeft && x < right && y >= arrow->TextTop && y < bottom) return index;
    ++index;
  }
  return -1;
}

void InfoForm::Paint(HDC dc) {
  const ui::win32::UniqueGdiObject pen(::CreatePen(PS_SOLID, 1, kInfoLineColour));
  const ui::win32::ScopedSelect outline(dc, pen.Get());
  // With the null brush, Rectangle draws outlines only; GDI leaves out its right and bottom edges,
  // so the frame falls on the client area's outermost pixels.
  const ui::win32::ScopedSelect noFill(dc, ::GetStockObject(NULL_BRUSH));
  RECT client{};
  ::GetClientRect(Handle(), &client);
  ::Rectangle(dc, 0, 0, client.right, client.bottom);  // Shape1
  const ui::win32::ScopedSelect arrows(dc, arrowFont_.Get());
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, kInfoLineColour);
  for (const InfoScrollArrow* arrow : {&kInfoScrollUp, &kInfoScrollDown}) {
    const int left = ToPixels(arrow->BoxLeft);
    const int top = ToPixels(arrow->BoxTop);
    const int size = ToPixels(arrow->BoxSize);
    ::Rectangle(dc, left, top, left + size, top + size);  // shaScroll
    const std::wstring symbol = Widen(arrow->Symbol);
    ::TextOutW(dc, ToPixels(arrow->TextLeft), ToPixels(arrow->TextTop), symbol.c_str(),
               static_cast<int>(symbol.size()));
  }
}

LRESULT InfoForm::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  // The cast through short keeps coordinates to the left of or above the client area negative.
  const POINT point{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint{};
      const HDC dc = ::BeginPaint(Handle(), &paint);
      if (dc != nullptr) Paint(dc);
      ::EndPaint(Handle(), &paint);
      return 0;
    }
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;  // the user's window keeps the focus
    // Every button's press goes to ButtonDown; only the left release completes a click, and the
    // other releases get the default handling.
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK: {
      const bool left = message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK;
      const bool doubleClick =
          message == WM_LBUTTONDBLCLK || message == WM_RBUTTONDBLCLK || message == WM_MBUTTONDBLCLK;
      ButtonDown(point, left, doubleClick);
      return 0;
    }
    case WM_LBUTTONUP: ButtonUp(point); return 0;
    default: break;
  }
  return DefaultHandling(message, wParam, lParam);
}

// data is the InfoForm given to SetWindowSubclass. Moves and left releases over the text count as
// activity and then still reach the edit control's own handling. WM_NCDESTROY, its last message,
// removes the subclass. Exceptions stop here because the system calls this procedure.
LRESULT CALLBACK InfoForm::MessageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                       DWORD_PTR data) noexcept {
  try {
    auto* form = reinterpret_cast<InfoForm*>(data);
    switch (message) {
      case WM_SETCURSOR:
        // The message is read, not edited: the arrow, not the text cursor.
        ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
        return TRUE;
      case WM_MOUSEMOVE:
      case WM_LBUTTONUP:  // its click
        form->owner_.popup_.MouseActivity();
        break;
      case WM_NCDESTROY: ::RemoveWindowSubclass(window, MessageProc, kMessageSubclassId); break;
      default: break;
    }
  } catch (...) {
    NoteFailure("handling the mouse over an announcement failed");
  }
  return ::DefSubclassProc(window, message, wParam, lParam);
}

// ---- the view ----

void InfoPopupWindow::ScreenSize(std::int32_t& width, std::int32_t& height) noexcept {
  const int dpi = ui::win32::ScreenDpi();
  width = ui::PixelsToTwips(::GetSystemMetrics(SM_CXSCREEN), dpi);
  height = ui::PixelsToTwips(::GetSystemMetrics(SM_CYSCREEN), dpi);
}

bool InfoPopupWindow::Create(TwipPoint place) noexcept {
  try {
    // A Create that throws after the window was made still goes on with that window.
    if (!form_.Create(InfoPopupForm(), owner_)) return false;
  } catch (...) {
    NoteFailure("no memory to make the announcement window");
    if (!form_.IsOpen()) return false;
  }
  const HWND window = form_.Handle();
  // Each step goes on when the one before failed.
  ::SetWindowPos(window, nullptr, form_.ToPixels(place.Left), form_.ToPixels(place.Top), 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  ui::win32::SetTopmost(window, true);
  // Never the active window, not even when the active one closes beneath it
  // (the prompt, right after its announcement): the user's window keeps the focus.
  const LONG_PTR exStyle = ::GetWindowLongPtrW(window, GWL_EXSTYLE);
  ::SetWindowLongPtrW(window, GWL_EXSTYLE, exStyle | WS_EX_LAYERED | WS_EX_NOACTIVATE);
  // 195 twips is the DecisionIcon's size in the table; the icons belong to this object, not the
  // window, so only the first appearance loads them.
  const int iconSize = form_.ToPixels(195);
  if (!icons_[0]) icons_[0] = ui::win32::LoadProgramIcon(KAVELIN_ICON_INFO_ALLOW, iconSize, iconSize);
  if (!icons_[1]) icons_[1] = ui::win32::LoadProgramIcon(KAVELIN_ICON_INFO_BLOCK, iconSize, iconSize);
  // A new window has no timers, so the flag is cleared so that SetFadeTimer(true) starts one.
  fadeTimerOn_ = false;
  return true;
}

void InfoPopupWindow::SetMessage(const std::string& text, const std::string& outcome) noexcept {
  try {
    form_.SetText(C::Message, text);
    form_.SetText(C::Outcome, outcome);
  } catch (...) {
    NoteFailure("no memory to show an announcement's text");
  }
}

void InfoPopupWindow::SetIcon(InfoIcon icon) noexcept {
  // icon_ is set before the redraw so that OnDrawPicture reads the new icon, and later paints use
  // it even when the redraw fails.
  icon_ = icon;
  try {
    form_.Redraw(C::DecisionIcon);
  } catch (...) {
    NoteFailure("drawing an announcement's icon failed");
  }
}

// The fade model gives alpha from 5 to 255, which fits in a BYTE.
void InfoPopupWindow::SetAlpha(std::int32_t alpha) noexcept {
  if (form_.IsOpen()) ::SetLayeredWindowAttributes(form_.Handle(), 0, static_cast<BYTE>(alpha), LWA_ALPHA);
}

void InfoPopupWindow::ShowWithoutActivation() noexcept {
  if (form_.IsOpen()) ::ShowWindow(form_.Handle(), SW_SHOWNOACTIVATE);
}

void InfoPopupWindow::SetFadeTimer(bool on) noexcept {
  // Asking for the same state twice does nothing, so events that leave the fade on do not restart
  // its 10 ms period.
  if (on == fadeTimerOn_) return;
  fadeTimerOn_ = on;
  if (on) {
    form_.StartTimer(kFadeTimer, InfoPopupFade::kFadeIntervalMs);
  } else {
    form_.StopTimer(kFadeTimer);
  }
}

void InfoPopupWindow::RestartHoldTimer() noexcept {
  form_.StopTimer(kHoldTimer);
  form_.StartTimer(kHoldTimer, InfoPopupFade::kHoldIntervalMs);
}

void InfoPopupWindow::StopHoldTimer() noexcept { form_.StopTimer(kHoldTimer); }

void InfoPopupWindow::ScrollText(bool down) noexcept {
  ::SendMessageW(form_.Control(C::Message), EM_SCROLL, down ? SB_LINEDOWN : SB_LINEUP, 0);
}

void InfoPopupWindow::Destroy(TwipPoint& place) noexcept {
  if (!form_.IsOpen()) return;
  // The last place is read in screen pixels and kept in twips; when the read fails, place keeps
  // its old value. Destroying the window ends its timers, so the fade flag goes false too.
  RECT rect{};
  if (::GetWindowRect(form_.Handle(), &rect)) place = {form_.ToTwips(rect.left), form_.ToTwips(rect.top)};
  ::DestroyWindow(form_.Handle());
  fadeTimerOn_ = false;
}

}  // namespace kavelin::notify::win32
