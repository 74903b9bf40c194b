/*
 * Turns a table row into a real child window. ClassAndStyleOf maps the row's kind to a window
 * class and base style, CreateControlWindow adds the child styles every control shares and makes
 * the window, and SetUpCommonControl then gives list views, tab strips and status bars what they
 * need once they exist. AddToolTip makes one tool-tip window on the first tip, kept in the
 * caller's handle, and registers each control with it. A control that cannot be made is noted in
 * diagnostics and the form goes on without it.
 */
#include "ui/win32/control_factory.h"

#include <commctrl.h>

#include <string>

#include "common/diagnostics.h"
#include "platform/win32/wide_text.h"
#include "ui/twips.h"

namespace kavelin::ui::win32 {

using platform::win32::Widen;

namespace {

// A drop-down list's window holds its opened list too: this many rows of its height.
constexpr int kComboListRows = 6;

// A window class and the style its kind adds; by default a plain STATIC with no extra style.
struct ClassAndStyle {
  const wchar_t* WindowClass = L"STATIC";
  DWORD Style = 0;
};

ClassAndStyle ClassAndStyleOf(const ControlSpec& item) noexcept {
  switch (item.Kind) {
    case ControlKind::Frame: return {L"BUTTON", BS_GROUPBOX};
    // SS_NOPREFIX shows an ampersand in a caption as itself instead of underlining the next
    // letter.
    case ControlKind::Label: return {L"STATIC", SS_LEFT | SS_NOPREFIX};
    // SS_NOTIFY makes the static send click notifications to the form, which a link needs.
    case ControlKind::Link: return {L"STATIC", SS_LEFT | SS_NOPREFIX | SS_NOTIFY};
    case ControlKind::Button:
      return {L"BUTTON", static_cast<DWORD>(WS_TABSTOP | (item.Default ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON))};
    case ControlKind::Picture:
    // Owner-drawn, so the form paints the icon itself when the control asks to be drawn.
    case ControlKind::Image: return {L"STATIC", SS_OWNERDRAW};
    // The plain button styles, not the automatic ones, so a click leaves the check state to the
    // window.
    case ControlKind::Option: return {L"BUTTON", WS_TABSTOP | BS_RADIOBUTTON};
    case ControlKind::Check: return {L"BUTTON", WS_TABSTOP | BS_CHECKBOX};
    case ControlKind::Combo: return {L"COMBOBOX", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST};
    case ControlKind::TextBox: return {L"EDIT", ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL};
    case ControlKind::Panel: return {L"STATIC", SS_LEFT};
    case ControlKind::ListView: {
      const std::uint32_t options = item.ListOptions;
      // The window owns its image lists; the list only shows them.
      DWORD style = WS_TABSTOP | LVS_REPORT | LVS_SHAREIMAGELISTS | LVS_NOSORTHEADER;
      if (options & kListVirtual) style |= LVS_OWNERDATA;
      if (options & kListSingleSelect) style |= LVS_SINGLESEL;
      if (options & kListKeepSelection) style |= LVS_SHOWSELALWAYS;
      // Lists have a border unless kListNoBorder is given.
      if (!(options & kListNoBorder)) style |= WS_BORDER;
      return {WC_LISTVIEWW, style};
    }
    case ControlKind::TabStrip: return {WC_TABCONTROLW, WS_TABSTOP};
    // CCS_BOTTOM docks the bar to the form's bottom edge, whatever place is passed.
    case ControlKind::StatusBar: return {STATUSCLASSNAMEW, CCS_BOTTOM};
  }
  // Reached only by a value outside the enum.
  return {};
}

}  // namespace

HWND CreateControlWindow(const ControlSpec& item, const RECT& pixels, HWND form, int id) noexcept {
  try {
    const ClassAndStyle made = ClassAndStyleOf(item);
    DWORD style = WS_CHILD | WS_CLIPSIBLINGS | (item.Hidden ? 0 : WS_VISIBLE) | made.Style;
    if (item.Border) style |= WS_BORDER;
    // The combo's window covers its closed field and its opened list: a row 21 pixels high becomes
    // 126.
    const int height = (pixels.bottom - pixels.top) * (item.Kind == ControlKind::Combo ? kComboListRows : 1);
    const std::wstring caption = Widen(item.Caption);
    // For a child window the menu argument carries the control id, which its notifications to the
    // form report.
    const HWND control = ::CreateWindowExW(
        0, made.WindowClass, caption.c_str(), style, pixels.left, pixels.top, pixels.right - pixels.left, height, form,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ::GetModuleHandleW(nullptr), nullptr);
    // The form goes on without it: a window with a control missing is still
    // usable, and the missing one is written down.
    if (control == nullptr) {
      // Read at once, before any other call can overwrite the last error.
      const DWORD error = ::GetLastError();
      diagnostics::Note({.Source = "ui", .What = "making a control failed", .SystemError = error});
    }
    return control;
  } catch (...) {
    diagnostics::Note({.Source = "ui", .What = "no memory to make a control"});
    return nullptr;
  }
}

void SetUpCommonControl(HWND control, const ControlSpec& item, int dpi) {
  if (item.Kind == ControlKind::ListView) {
    const std::uint32_t options = item.ListOptions;
    DWORD extended = LVS_EX_DOUBLEBUFFER | LVS_EX_INFOTIP;
    if (options & kListCheckBoxes) extended |= LVS_EX_CHECKBOXES;
    if (options & kListFullRowSelect) extended |= LVS_EX_FULLROWSELECT;
    if (options & kListGridLines) extended |= LVS_EX_GRIDLINES;
    ::SendMessageW(control, LVM_SETEXTENDEDLISTVIEWSTYLE, extended, extended);
    int column = 0;
    for (const auto& heading : item.Columns) {
      std::wstring caption = Widen(heading.Caption);
      LVCOLUMNW added{};
      added.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
      // Column widths are twips at the form's DPI: 1500 twips at 96 dpi gives 100 pixels.
      added.cx = TwipsToPixels(heading.Width, dpi);
      added.pszText = caption.data();
      // Each column's subitem is its position, so column i shows subitem i.
      added.iSubItem = column;
      ::SendMessageW(control, LVM_INSERTCOLUMNW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&added));
      ++column;
    }
  } else if (item.Kind == ControlKind::TabStrip) {
    int tab = 0;
    for (const char* caption : item.Tabs) {
      std::wstring text = Widen(caption);
      TCITEMW added{};
      added.mask = TCIF_TEXT;
      added.pszText = text.data();
      ::SendMessageW(control, TCM_INSERTITEMW, static_cast<WPARAM>(tab++), reinterpret_cast<LPARAM>(&added));
    }
  } else if (item.Kind == ControlKind::StatusBar) {
    // One panel across the whole bar.
    const int whole = -1;
    ::SendMessageW(control, SB_SETPARTS, 1, reinterpret_cast<LPARAM>(&whole));
  }
}

bool AddToolTip(HWND& toolTips, HWND form, HWND control, const char* text) {
  if (toolTips == nullptr) {
    // TTS_ALWAYSTIP shows tips even while the form is not the active window; the tool-tip window
    // is owned by the form.
    toolTips = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT,
                                 CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, form, nullptr,
                                 ::GetModuleHandleW(nullptr), nullptr);
    if (toolTips == nullptr) return false;
  }
  std::wstring wide = Widen(text);
  TTTOOLINFOW tool{};
  tool.cbSize = sizeof(tool);
  // TTF_IDISHWND makes uId the control's handle, and TTF_SUBCLASS lets the tool tip watch the
  // control's mouse messages itself, so the form need not relay them.
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.hwnd = form;
  tool.uId = reinterpret_cast<UINT_PTR>(control);
  tool.lpszText = wide.data();
  ::SendMessageW(toolTips, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  return true;
}

}  // namespace kavelin::ui::win32
