// How the messages of a form's window and of its controls reach the form: the
// window procedure with its boundary that nothing unwinds through, the
// colours and owner-drawn pictures of the controls, the notifications of the
// common controls, and the subclasses that report the mouse over links and
// lists.
#include "ui/win32/form.h"

#include <commctrl.h>

#include <algorithm>

#include "common/diagnostics.h"
#include "platform/win32/wide_text.h"
#include "ui/win32/list_view.h"

namespace kavelin::ui::win32 {

using platform::win32::Widen;

namespace {

// Routes the messages of a form's window and of its hooked controls into the form's handlers.
// WindowProc attaches the form at WM_NCCREATE through GWLP_USERDATA and hands each message to
// Dispatch. Dispatch answers commands, colours, owner drawing, notifications, sizing, timers and
// the default button itself, and passes the rest to OnMessage. At WM_NCDESTROY it detaches the
// form, calls Forget and OnDestroyed, and may delete the form. HookControl adds the link and list
// subclasses, which report mouse events and always pass the message on. Brushes for table colours
// are made once and kept in brushes_ for later calls.
constexpr UINT_PTR kLinkSubclassId = 1;
// A list view with HandCursor set gets both subclasses on one window, so the two need distinct ids
// to be added and removed apart.
constexpr UINT_PTR kListSubclassId = 2;

// kDefaultColour is ruled out first, so it never counts as a system colour whatever its bits are.
bool IsSystemColour(std::uint32_t colour) noexcept {
  return colour != kDefaultColour && (colour & kSystemColourFlag) != 0;
}

// The RGB value of a table colour; fallback for kDefaultColour.
COLORREF RgbOf(std::uint32_t colour, COLORREF fallback) noexcept {
  if (colour == kDefaultColour) return fallback;
  // With the flag bit stripped, what is left is a system colour index for GetSysColor.
  if (IsSystemColour(colour)) return ::GetSysColor(static_cast<int>(colour & ~kSystemColourFlag));
  // Any other value is used as a COLORREF as it stands.
  return colour;
}

}  // namespace

// The form pointer rides along as subclass data and is cast back by LinkProc and ListProc; each
// subclass removes itself when its control gets WM_NCDESTROY.
void Form::HookControl(const ControlState& control) {
  const ControlSpec& item = *control.Layout;
  if (item.Kind == ControlKind::Link || item.HandCursor) {
    ::SetWindowSubclass(control.Window, LinkProc, kLinkSubclassId, reinterpret_cast<DWORD_PTR>(this));
  }
  if (item.Kind == ControlKind::ListView) {
    ::SetWindowSubclass(control.Window, ListProc, kListSubclassId, reinterpret_cast<DWORD_PTR>(this));
  }
}

// The caller never owns the result. System brushes come from GetSysColorBrush, and made brushes
// stay in brushes_ for the form's life, found again by a linear search on the colour. If making a
// brush fails, the button-face brush is returned and nothing is cached, so the next call tries
// again.
HBRUSH Form::BrushOf(std::uint32_t colour) {
  if (colour == kDefaultColour) return ::GetSysColorBrush(COLOR_BTNFACE);
  if (IsSystemColour(colour)) return ::GetSysColorBrush(static_cast<int>(colour & ~kSystemColourFlag));
  for (const auto& [made, brush] : brushes_) {
    if (made == colour) return static_cast<HBRUSH>(brush.Get());
  }
  UniqueGdiObject brush(::CreateSolidBrush(colour));
  if (!brush) return ::GetSysColorBrush(COLOR_BTNFACE);
  const HBRUSH result = static_cast<HBRUSH>(brush.Get());
  brushes_.emplace_back(colour, std::move(brush));
  return result;
}

LRESULT Form::Dispatch(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    // Notification codes only mean something for their own control class, so a combo is told apart
    // before the code is compared. Any other code falls through to OnMessage.
    case WM_COMMAND: {
      auto* control = FindByWindow(reinterpret_cast<HWND>(lParam));
      const UINT code = HIWORD(wParam);
      const bool isCombo = control != nullptr && control->Layout->Kind == ControlKind::Combo;
      if (control != nullptr && (isCombo ? code == CBN_SELCHANGE : (code == BN_CLICKED || code == STN_CLICKED))) {
        OnClick(*control->Layout);
        return 0;
      }
      break;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN: {
      const HDC dc = reinterpret_cast<HDC>(wParam);
      const auto* control = FindByWindow(reinterpret_cast<HWND>(lParam));
      // The control's own background wins unless it is the default; otherwise the form's
      // background is used.
      const std::uint32_t background = control != nullptr && control->Layout->Background != kDefaultColour
                                           ? control->Layout->Background
                                           : spec_->Background;
      // A text box draws its lines over what it scrolled: it needs an opaque background.
      ::SetBkMode(dc, control != nullptr && control->Layout->Kind == ControlKind::TextBox ? OPAQUE : TRANSPARENT);
      ::SetBkColor(dc, RgbOf(background, ::GetSysColor(COLOR_BTNFACE)));
      ::SetTextColor(dc, RgbOf(control != nullptr ? control->Colour : kDefaultColour, ::GetSysColor(COLOR_BTNTEXT)));
      // The control's background is painted with this brush, which stays owned by the cache.
      return reinterpret_cast<LRESULT>(BrushOf(background));
    }
    case WM_ERASEBKGND:
      // Only a form with its own background paints the erase; otherwise OnMessage gets the
      // message.
      if (spec_ != nullptr && spec_->Background != kDefaultColour) {
        RECT client{};
        ::GetClientRect(window_, &client);
        ::FillRect(reinterpret_cast<HDC>(wParam), &client, BrushOf(spec_->Background));
        return TRUE;
      }
      break;
    // The form background is filled first, then the icon is stretched over the whole item
    // rectangle, then OnDrawPicture draws on top. Items of unknown controls fall through.
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      auto* control = item != nullptr ? FindByWindow(item->hwndItem) : nullptr;
      if (control == nullptr) break;
      ::FillRect(item->hDC, &item->rcItem, BrushOf(spec_->Background));
      if (control->Icon) {
        ::DrawIconEx(item->hDC, item->rcItem.left, item->rcItem.top, control->Icon.Get(),
                     item->rcItem.right - item->rcItem.left, item->rcItem.bottom - item->rcItem.top, 0, nullptr,
                     DI_NORMAL);
      }
      OnDrawPicture(*control->Layout, item->hDC, item->rcItem);
      return TRUE;
    }
    // The cast through short keeps negative positions negative, as when the pointer is captured
    // left of or above the client area. The message then also reaches OnMessage.
    case WM_MOUSEMOVE: OnMouseMove({static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))}); break;
    case WM_NOTIFY:
      if (lParam != 0) return OnNotify(*reinterpret_cast<const NMHDR*>(lParam));
      break;
    case WM_CONTEXTMENU:
      // From the keyboard (the menu key, Shift+F10) the list's context menu
      // comes as a right click would; a click has reported itself already.
      if (lParam == -1) {
        auto* control = FindByWindow(reinterpret_cast<HWND>(wParam));
        if (control != nullptr && control->Layout->Kind == ControlKind::ListView) {
          // Reported as button 2, not from the subclass, with no point, since a keyboard request
          // has no pointer position.
          OnListMouse(*control->Layout, 2, false, POINT{0, 0});
          return 0;
        }
      }
      break;
    case WM_SIZE:
      // Sizes that arrive before created_ is set do not reach docking or OnResize; OnMessage still
      // sees them.
      if (created_) {
        DockStatusBars();
        OnResize();
      }
      break;
    // wParam is the timer id; the message stops here and does not reach OnMessage.
    case WM_TIMER: OnTimer(static_cast<int>(wParam)); return 0;
    // Answers with the dialog id of the first control marked Default, paired with DC_HASDEFID, or
    // 0 when none is marked.
    case DM_GETDEFID:
      for (const auto& control : controls_) {
        if (control.Layout->Default) {
          return MAKELRESULT(::GetDlgCtrlID(control.Window), DC_HASDEFID);
        }
      }
      return 0;
    default: break;
  }
  return OnMessage(message, wParam, lParam);
}

// Notifications from unknown controls, and codes that are not handled, go to DefaultHandling.
LRESULT Form::OnNotify(const NMHDR& header) {
  auto* control = FindByWindow(header.hwndFrom);
  if (control == nullptr) return DefaultHandling(WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
  const ControlSpec& layout = *control->Layout;
  if (layout.Kind == ControlKind::ListView) {
    switch (header.code) {
      case LVN_GETDISPINFOW: {
        // NMHDR is the first member of NMLVDISPINFOW, and the list reads the item back after the
        // call, so it is filled in place.
        auto& item = reinterpret_cast<NMLVDISPINFOW&>(const_cast<NMHDR&>(header)).item;
        std::string text;
        // -1 stays as the image unless OnListItem sets one.
        int image = -1;
        OnListItem(layout, item.iItem, item.iSubItem, text, image);
        if ((item.mask & LVIF_TEXT) && item.pszText != nullptr && item.cchTextMax > 0) {
          const std::wstring wide = Widen(text);
          // Truncated to leave room for the terminator: with cchTextMax 5 and the text "abcdefg",
          // "abcd" is copied and the fifth character is L'\0'.
          const std::size_t length = std::min(wide.size(), static_cast<std::size_t>(item.cchTextMax - 1));
          wide.copy(item.pszText, length);
          item.pszText[length] = L'\0';
        }
        if (item.mask & LVIF_IMAGE) item.iImage = image;
        return 0;
      }
      case NM_CLICK:
      case NM_RCLICK: {
        // GetMessagePos gives the screen position of the last message. The short casts keep
        // coordinates on monitors left of or above the primary one negative, and the point is
        // converted to the list's client area. false marks it as the click notification, unlike
        // the button-down the subclass reports with true.
        const DWORD at = ::GetMessagePos();
        POINT point{static_cast<short>(LOWORD(at)), static_cast<short>(HIWORD(at))};
        ::ScreenToClient(control->Window, &point);
        OnListMouse(layout, header.code == NM_CLICK ? 1 : 2, false, point);
        return 0;
      }
      default: break;
    }
  } else if (layout.Kind == ControlKind::TabStrip && header.code == TCN_SELCHANGE) {
    // The new selection is read back from the strip.
    OnTabChanged(layout, SelectedTab(control->Window));
    return 0;
  }
  return DefaultHandling(WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
}

LRESULT CALLBACK Form::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
  // WM_NCCREATE carries the creation parameter, so from here on the window knows its form.
  // Messages that arrive earlier find no form and get default handling.
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    auto* creating = static_cast<Form*>(create->lpCreateParams);
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(creating));
    if (creating != nullptr) creating->window_ = window;
  }
  Form* form = reinterpret_cast<Form*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  if (form == nullptr) return ::DefWindowProcW(window, message, wParam, lParam);
  try {
    // WM_NCDESTROY is still dispatched first. The pointer is then cleared so nothing later reaches
    // the form, and the result is kept in a local because the form may be deleted.
    if (message == WM_NCDESTROY) {
      const LRESULT result = form->Dispatch(message, wParam, lParam);
      ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      form->Forget();
      form->OnDestroyed();
      if (form->deleteWhenDestroyed_) delete form;
      return result;
    }
    return form->Dispatch(message, wParam, lParam);
  } catch (...) {
    // Nothing may unwind into user32; the message gets the system's handling,
    // and what the form failed to do is written down.
    diagnostics::Note({.Source = "ui", .What = "handling a window message failed"});
    // DefWindowProcW answers a message whose handling threw.
    return ::DefWindowProcW(window, message, wParam, lParam);
  }
}

// Records the button press before the list handles it, then always passes the message on to
// DefSubclassProc.
LRESULT CALLBACK Form::ListProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                DWORD_PTR data) noexcept {
  try {
    auto* form = reinterpret_cast<Form*>(data);
    int button = 0;
    switch (message) {
      // Buttons are numbered 1 left, 2 right, 3 middle. The point comes from lParam in client
      // coordinates, and true marks the report as coming from the subclass.
      case WM_LBUTTONDOWN: button = 1; break;
      case WM_RBUTTONDOWN: button = 2; break;
      case WM_MBUTTONDOWN: button = 3; break;
      case WM_NCDESTROY: ::RemoveWindowSubclass(window, ListProc, kListSubclassId); break;
      default: break;
    }
    if (button != 0) {
      if (auto* control = form->FindByWindow(window)) {
        form->OnListMouse(*control->Layout, button, true,
                          {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
      }
    }
  } catch (...) {
    // Nothing may unwind into user32: the click still reaches the list itself.
    diagnostics::Note({.Source = "ui", .What = "handling a click on a list failed"});
  }
  return ::DefSubclassProc(window, message, wParam, lParam);
}

LRESULT CALLBACK Form::LinkProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                DWORD_PTR data) noexcept {
  try {
    auto* form = reinterpret_cast<Form*>(data);
    switch (message) {
      // Returning TRUE without passing the message on keeps the control from setting its own
      // cursor over the hand.
      case WM_SETCURSOR: ::SetCursor(::LoadCursorW(nullptr, IDC_HAND)); return TRUE;
      case WM_MOUSEMOVE:
        // Only Link controls report hovering; controls hooked for HandCursor alone get just the
        // cursor.
        if (auto* control = form->FindByWindow(window); control && control->Layout->Kind == ControlKind::Link) {
          form->OnLinkHover(*control->Layout);
        }
        break;
      case WM_NCDESTROY: ::RemoveWindowSubclass(window, LinkProc, kLinkSubclassId); break;
      default: break;
    }
  } catch (...) {
    // Nothing may unwind into user32: the link still gets its own handling.
    diagnostics::Note({.Source = "ui", .What = "handling the mouse over a link failed"});
  }
  return ::DefSubclassProc(window, message, wParam, lParam);
}

}  // namespace kavelin::ui::win32
