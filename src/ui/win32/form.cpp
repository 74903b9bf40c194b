#include "ui/win32/form.h"

#include <commctrl.h>

#include <algorithm>

#include "platform/win32/wide_text.h"
#include "ui/twips.h"
#include "ui/win32/list_view.h"

namespace kavelin::ui::win32 {

using platform::win32::Narrow;
using platform::win32::Widen;

namespace {

constexpr int kFirstControlId = 100;
constexpr UINT_PTR kLinkSubclassId = 1;
constexpr UINT_PTR kListSubclassId = 2;
constexpr int kComboListRows = 6;

std::vector<Form*>& Registry() {
  static std::vector<Form*> forms;
  return forms;
}

bool RegisterFormClass(const std::wstring& className, bool programIcon, WNDPROC procedure) noexcept {
  const HINSTANCE instance = ::GetModuleHandleW(nullptr);
  WNDCLASSEXW existing{};
  existing.cbSize = sizeof(existing);
  if (::GetClassInfoExW(instance, className.c_str(), &existing)) return true;
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.style = CS_DBLCLKS;
  windowClass.lpfnWndProc = procedure;
  windowClass.hInstance = instance;
  windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = className.c_str();
  if (programIcon) {
    // The first icon of the program file is its own.
    windowClass.hIcon = ::LoadIconW(instance, MAKEINTRESOURCEW(1));
    windowClass.hIconSm =
        static_cast<HICON>(::LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON, ::GetSystemMetrics(SM_CXSMICON),
                                        ::GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
  }
  return ::RegisterClassExW(&windowClass) != 0;
}

DWORD StyleOf(FormBorder border) noexcept {
  switch (border) {
    case FormBorder::FixedSingle: return WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    case FormBorder::FixedTool: return WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
    case FormBorder::None: return WS_POPUP;
    case FormBorder::Sizable: return WS_OVERLAPPEDWINDOW;
    case FormBorder::SizableNoMinimize: return WS_OVERLAPPEDWINDOW & ~WS_MINIMIZEBOX;
  }
  return WS_POPUP;
}

bool IsSystemColour(std::uint32_t colour) noexcept {
  return colour != kDefaultColour && (colour & kSystemColourFlag) != 0;
}

// The RGB value of a table colour; fallback for kDefaultColour.
COLORREF RgbOf(std::uint32_t colour, COLORREF fallback) noexcept {
  if (colour == kDefaultColour) return fallback;
  if (IsSystemColour(colour)) return ::GetSysColor(static_cast<int>(colour & ~kSystemColourFlag));
  return colour;
}

DWORD ExStyleOf(FormBorder border) noexcept { return border == FormBorder::FixedTool ? WS_EX_TOOLWINDOW : 0; }

}  // namespace

Form::~Form() {
  // A form deleted while its window still exists takes the window with it.
  if (window_ != nullptr) {
    ::SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    ::DestroyWindow(window_);
  }
  auto& forms = Registry();
  forms.erase(std::remove(forms.begin(), forms.end(), this), forms.end());
}

bool Form::Create(const FormSpec& layout, HWND owner) {
  if (window_ != nullptr) return false;
  spec_ = &layout;
  dpi_ = ScreenDpi();
  fonts_ = FontCache(dpi_);
  const std::wstring className = Widen(layout.ClassName);
  if (!RegisterFormClass(className, layout.ProgramIcon, WindowProc)) return false;
  const std::wstring caption = Widen(layout.Caption);
  RECT outer{0, 0, ToPixels(layout.Width), ToPixels(layout.Height)};
  ::AdjustWindowRectEx(&outer, StyleOf(layout.Border), FALSE, ExStyleOf(layout.Border));
  const HWND created = ::CreateWindowExW(ExStyleOf(layout.Border), className.c_str(), caption.c_str(),
                                         StyleOf(layout.Border), CW_USEDEFAULT, CW_USEDEFAULT, outer.right - outer.left,
                                         outer.bottom - outer.top, owner, nullptr, ::GetModuleHandleW(nullptr), this);
  if (created == nullptr) return false;
  Registry().push_back(this);
  CreateControls();
  CreateToolTips();
  created_ = true;
  DockStatusBars();
  OnCreated();
  return true;
}

int Form::ToPixels(int twips) const noexcept { return TwipsToPixels(twips, dpi_); }
int Form::ToTwips(int pixels) const noexcept { return PixelsToTwips(pixels, dpi_); }

void Form::CreateControls() {
  const HINSTANCE instance = ::GetModuleHandleW(nullptr);
  controls_.clear();
  controls_.reserve(spec_->Controls.size());
  int id = kFirstControlId;
  for (const auto& item : spec_->Controls) {
    ControlState control;
    control.Layout = &item;
    control.Colour = item.Colour;
    control.Font = item.Font;
    const wchar_t* windowClass = L"STATIC";
    DWORD style = WS_CHILD | WS_CLIPSIBLINGS | (item.Hidden ? 0 : WS_VISIBLE);
    switch (item.Kind) {
      case ControlKind::Frame:
        windowClass = L"BUTTON";
        style |= BS_GROUPBOX;
        break;
      case ControlKind::Label: style |= SS_LEFT | SS_NOPREFIX; break;
      case ControlKind::Link: style |= SS_LEFT | SS_NOPREFIX | SS_NOTIFY; break;
      case ControlKind::Button:
        windowClass = L"BUTTON";
        style |= WS_TABSTOP | (item.Default ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
        break;
      case ControlKind::Picture:
      case ControlKind::Image: style |= SS_OWNERDRAW; break;
      case ControlKind::Option:
        windowClass = L"BUTTON";
        style |= WS_TABSTOP | BS_RADIOBUTTON;
        break;
      case ControlKind::Check:
        windowClass = L"BUTTON";
        style |= WS_TABSTOP | BS_CHECKBOX;
        break;
      case ControlKind::Combo:
        windowClass = L"COMBOBOX";
        style |= WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
        break;
      case ControlKind::TextBox:
        windowClass = L"EDIT";
        style |= ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL;
        break;
      case ControlKind::Panel: style |= SS_LEFT; break;
      case ControlKind::ListView: {
        windowClass = WC_LISTVIEWW;
        const std::uint32_t options = item.ListOptions;
        // The window owns its image lists; the list only shows them.
        style |= WS_TABSTOP | LVS_REPORT | LVS_SHAREIMAGELISTS | LVS_NOSORTHEADER;
        if (options & kListVirtual) style |= LVS_OWNERDATA;
        if (options & kListSingleSelect) style |= LVS_SINGLESEL;
        if (options & kListKeepSelection) style |= LVS_SHOWSELALWAYS;
        if (!(options & kListNoBorder)) style |= WS_BORDER;
        break;
      }
      case ControlKind::TabStrip:
        windowClass = WC_TABCONTROLW;
        style |= WS_TABSTOP;
        break;
      case ControlKind::StatusBar:
        windowClass = STATUSCLASSNAMEW;
        style |= CCS_BOTTOM;
        break;
    }
    if (item.Border) style |= WS_BORDER;
    const TwipsRect place = PlaceOnForm(spec_->Controls, item);
    // A drop-down list's window holds its opened list too.
    const int height = ToPixels(place.Height) * (item.Kind == ControlKind::Combo ? kComboListRows : 1);
    const std::wstring caption = Widen(item.Caption);
    control.Window = ::CreateWindowExW(0, windowClass, caption.c_str(), style, ToPixels(place.Left),
                                       ToPixels(place.Top), ToPixels(place.Width), height, window_,
                                       reinterpret_cast<HMENU>(static_cast<INT_PTR>(id++)), instance, nullptr);
    if (control.Window == nullptr) continue;
    if (item.Icon != 0) control.Icon = LoadProgramIcon(item.Icon, ToPixels(item.Width), ToPixels(item.Height));
    if (item.Kind == ControlKind::Link || item.HandCursor) {
      ::SetWindowSubclass(control.Window, LinkProc, kLinkSubclassId, reinterpret_cast<DWORD_PTR>(this));
    }
    controls_.push_back(std::move(control));
    SetUpCommonControl(controls_.back());
    ApplyFont(controls_.back());
  }
  // Frames and panels lie beneath the controls drawn on them, and tab strips
  // beneath everything. A child window created later goes below the earlier
  // ones, so they move down once all exist.
  const auto sendToBottom = [this](ControlKind kind) {
    for (const auto& control : controls_) {
      if (control.Layout->Kind == kind) {
        ::SetWindowPos(control.Window, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
      }
    }
  };
  sendToBottom(ControlKind::Frame);
  sendToBottom(ControlKind::Panel);
  sendToBottom(ControlKind::TabStrip);
}

void Form::SetUpCommonControl(ControlState& control) {
  const ControlSpec& item = *control.Layout;
  if (item.Kind == ControlKind::ListView) {
    const std::uint32_t options = item.ListOptions;
    DWORD extended = LVS_EX_DOUBLEBUFFER | LVS_EX_INFOTIP;
    if (options & kListCheckBoxes) extended |= LVS_EX_CHECKBOXES;
    if (options & kListFullRowSelect) extended |= LVS_EX_FULLROWSELECT;
    if (options & kListGridLines) extended |= LVS_EX_GRIDLINES;
    ::SendMessageW(control.Window, LVM_SETEXTENDEDLISTVIEWSTYLE, extended, extended);
    int column = 0;
    for (const auto& heading : item.Columns) {
      std::wstring caption = Widen(heading.Caption);
      LVCOLUMNW added{};
      added.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
      added.cx = ToPixels(heading.Width);
      added.pszText = caption.data();
      added.iSubItem = column;
      ::SendMessageW(control.Window, LVM_INSERTCOLUMNW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&added));
      ++column;
    }
    ::SetWindowSubclass(control.Window, ListProc, kListSubclassId, reinterpret_cast<DWORD_PTR>(this));
  } else if (item.Kind == ControlKind::TabStrip) {
    int tab = 0;
    for (const char* caption : item.Tabs) {
      std::wstring text = Widen(caption);
      TCITEMW added{};
      added.mask = TCIF_TEXT;
      added.pszText = text.data();
      ::SendMessageW(control.Window, TCM_INSERTITEMW, static_cast<WPARAM>(tab++), reinterpret_cast<LPARAM>(&added));
    }
  } else if (item.Kind == ControlKind::StatusBar) {
    // One panel across the whole bar.
    const int whole = -1;
    ::SendMessageW(control.Window, SB_SETPARTS, 1, reinterpret_cast<LPARAM>(&whole));
  }
}

void Form::DockStatusBars() noexcept {
  for (const auto& control : controls_) {
    // A status bar places itself along the bottom edge when told the size changed.
    if (control.Layout->Kind == ControlKind::StatusBar) ::SendMessageW(control.Window, WM_SIZE, 0, 0);
  }
}

void Form::CreateToolTips() {
  for (auto& control : controls_) {
    if (control.Layout->ToolTip == nullptr) continue;
    if (toolTips_ == nullptr) {
      toolTips_ = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT,
                                    CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window_, nullptr,
                                    ::GetModuleHandleW(nullptr), nullptr);
      if (toolTips_ == nullptr) return;
    }
    std::wstring text = Widen(control.Layout->ToolTip);
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof(tool);
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = window_;
    tool.uId = reinterpret_cast<UINT_PTR>(control.Window);
    tool.lpszText = text.data();
    ::SendMessageW(toolTips_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  }
}

void Form::ApplyFont(ControlState& control) {
  const HFONT font = fonts_.Get(control.Font);
  ::SendMessageW(control.Window, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  FitToText(control);
}

void Form::FitToText(ControlState& control) {
  const auto kind = control.Layout->Kind;
  if ((kind != ControlKind::Label && kind != ControlKind::Link) || control.Layout->Width != 0) return;
  const int length = ::GetWindowTextLengthW(control.Window);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  ::GetWindowTextW(control.Window, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(length));
  const HDC dc = ::GetDC(control.Window);
  if (dc == nullptr) return;
  const HGDIOBJ previous =
      ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessageW(control.Window, WM_GETFONT, 0, 0)));
  SIZE size{};
  if (text.empty()) {
    TEXTMETRICW metrics{};
    ::GetTextMetricsW(dc, &metrics);
    size.cy = metrics.tmHeight;
  } else {
    ::GetTextExtentPoint32W(dc, text.c_str(), length, &size);
  }
  ::SelectObject(dc, previous);
  ::ReleaseDC(control.Window, dc);
  if (control.Layout->Border) {
    size.cx += 2 * ::GetSystemMetrics(SM_CXBORDER);
    size.cy += 2 * ::GetSystemMetrics(SM_CYBORDER);
  }
  ::SetWindowPos(control.Window, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

Form::ControlState* Form::Find(std::string_view name, int index) noexcept {
  for (auto& control : controls_) {
    if (control.Layout->Name == name && control.Layout->Index == index) return &control;
  }
  return nullptr;
}

const Form::ControlState* Form::Find(std::string_view name, int index) const noexcept {
  return const_cast<Form*>(this)->Find(name, index);
}

Form::ControlState* Form::FindByWindow(HWND window) noexcept {
  for (auto& control : controls_) {
    if (control.Window == window) return &control;
  }
  return nullptr;
}

HWND Form::Control(std::string_view name, int index) const noexcept {
  const auto* control = Find(name, index);
  return control ? control->Window : nullptr;
}

void Form::SetText(std::string_view name, int index, const std::string& utf8) {
  auto* control = Find(name, index);
  if (control == nullptr) return;
  ::SetWindowTextW(control->Window, Widen(utf8).c_str());
  FitToText(*control);
  ::InvalidateRect(control->Window, nullptr, TRUE);
}

void Form::SetColour(std::string_view name, int index, std::uint32_t colour) {
  auto* control = Find(name, index);
  if (control == nullptr || control->Colour == colour) return;
  control->Colour = colour;
  ::InvalidateRect(control->Window, nullptr, TRUE);
}

void Form::SetUnderline(std::string_view name, int index, bool underline) {
  auto* control = Find(name, index);
  if (control == nullptr || control->Font.Underline == underline) return;
  control->Font.Underline = underline;
  ApplyFont(*control);
}

void Form::SetFont(std::string_view name, int index, const FontSpec& font) {
  auto* control = Find(name, index);
  if (control == nullptr) return;
  control->Font = font;
  ApplyFont(*control);
}

void Form::SetVisible(std::string_view name, int index, bool visible) {
  if (const HWND control = Control(name, index)) ::ShowWindow(control, visible ? SW_SHOWNA : SW_HIDE);
}

void Form::MoveControl(std::string_view name, int index, int left, int top) {
  if (const HWND control = Control(name, index)) {
    ::SetWindowPos(control, nullptr, ToPixels(left), ToPixels(top), 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

TwipsRect Form::ControlPlace(std::string_view name, int index) const noexcept {
  const HWND control = Control(name, index);
  RECT rect{};
  if (control == nullptr || !::GetWindowRect(control, &rect)) return {};
  ::MapWindowPoints(HWND_DESKTOP, window_, reinterpret_cast<POINT*>(&rect), 2);
  return {ToTwips(rect.left), ToTwips(rect.top), ToTwips(rect.right - rect.left), ToTwips(rect.bottom - rect.top)};
}

void Form::PlaceControl(std::string_view name, int index, const TwipsRect& place) {
  auto* control = Find(name, index);
  if (control == nullptr || place.Width < 0 || place.Height < 0) return;
  const TwipsRect before = ControlPlace(name, index);
  if (!::SetWindowPos(control->Window, nullptr, ToPixels(place.Left), ToPixels(place.Top), ToPixels(place.Width),
                      ToPixels(place.Height), SWP_NOZORDER | SWP_NOACTIVATE)) {
    return;
  }
  const int dx = place.Left - before.Left;
  const int dy = place.Top - before.Top;
  if (dx == 0 && dy == 0) return;
  // What sits in the control moves with it.
  for (const auto& inner : controls_) {
    const char* container = inner.Layout->Container;
    for (int depth = 0; container != nullptr && depth < 8; ++depth) {
      if (container == name) {
        RECT rect{};
        ::GetWindowRect(inner.Window, &rect);
        ::MapWindowPoints(HWND_DESKTOP, window_, reinterpret_cast<POINT*>(&rect), 2);
        ::SetWindowPos(inner.Window, nullptr, rect.left + ToPixels(dx), rect.top + ToPixels(dy), 0, 0,
                       SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        break;
      }
      const ControlSpec* outer = FindControl(spec_->Controls, container);
      container = outer != nullptr ? outer->Container : nullptr;
    }
  }
}

void Form::SetClientSize(int widthTwips, int heightTwips) noexcept {
  RECT outer{0, 0, ToPixels(widthTwips), ToPixels(heightTwips)};
  ::AdjustWindowRectEx(&outer, static_cast<DWORD>(::GetWindowLongPtrW(window_, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(::GetWindowLongPtrW(window_, GWL_EXSTYLE)));
  ::SetWindowPos(window_, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Form::CentreOnScreen() noexcept {
  RECT rect{};
  if (!::GetWindowRect(window_, &rect)) return;
  ::SetWindowPos(window_, nullptr, CentredStart(::GetSystemMetrics(SM_CXSCREEN), rect.right - rect.left),
                 CentredStart(::GetSystemMetrics(SM_CYSCREEN), rect.bottom - rect.top), 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

int Form::ClientWidthTwips() const noexcept {
  RECT client{};
  return ::GetClientRect(window_, &client) ? ToTwips(client.right) : 0;
}

int Form::ClientHeightTwips() const noexcept {
  RECT client{};
  return ::GetClientRect(window_, &client) ? ToTwips(client.bottom) : 0;
}

void Form::Redraw(std::string_view name, int index) {
  if (const HWND control = Control(name, index)) ::InvalidateRect(control, nullptr, TRUE);
}

void Form::StartTimer(int id, std::uint32_t milliseconds) noexcept {
  if (window_ != nullptr) ::SetTimer(window_, static_cast<UINT_PTR>(id), milliseconds, nullptr);
}

void Form::StopTimer(int id) noexcept {
  if (window_ != nullptr) ::KillTimer(window_, static_cast<UINT_PTR>(id));
}

std::vector<Form*> Form::OpenForms() { return Registry(); }

Form* Form::FromHandle(HWND window) noexcept {
  for (Form* form : Registry()) {
    if (form->window_ == window) return form;
  }
  return nullptr;
}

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

void Form::OnDrawPicture(const ControlSpec&, HDC, const RECT&) {}

LRESULT Form::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) { return DefaultHandling(message, wParam, lParam); }

LRESULT Form::DefaultHandling(UINT message, WPARAM wParam, LPARAM lParam) noexcept {
  return ::DefWindowProcW(window_, message, wParam, lParam);
}

LRESULT Form::Dispatch(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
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
      const std::uint32_t background = control != nullptr && control->Layout->Background != kDefaultColour
                                           ? control->Layout->Background
                                           : spec_->Background;
      // A text box draws its lines over what it scrolled: it needs an opaque background.
      ::SetBkMode(dc, control != nullptr && control->Layout->Kind == ControlKind::TextBox ? OPAQUE : TRANSPARENT);
      ::SetBkColor(dc, RgbOf(background, ::GetSysColor(COLOR_BTNFACE)));
      ::SetTextColor(dc, RgbOf(control != nullptr ? control->Colour : kDefaultColour, ::GetSysColor(COLOR_BTNTEXT)));
      return reinterpret_cast<LRESULT>(BrushOf(background));
    }
    case WM_ERASEBKGND:
      if (spec_ != nullptr && spec_->Background != kDefaultColour) {
        RECT client{};
        ::GetClientRect(window_, &client);
        ::FillRect(reinterpret_cast<HDC>(wParam), &client, BrushOf(spec_->Background));
        return TRUE;
      }
      break;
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
          OnListMouse(*control->Layout, 2, false, POINT{0, 0});
          return 0;
        }
      }
      break;
    case WM_SIZE:
      if (created_) {
        DockStatusBars();
        OnResize();
      }
      break;
    case WM_TIMER: OnTimer(static_cast<int>(wParam)); return 0;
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

LRESULT Form::OnNotify(const NMHDR& header) {
  auto* control = FindByWindow(header.hwndFrom);
  if (control == nullptr) return DefaultHandling(WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
  const ControlSpec& layout = *control->Layout;
  if (layout.Kind == ControlKind::ListView) {
    switch (header.code) {
      case LVN_GETDISPINFOW: {
        auto& item = reinterpret_cast<NMLVDISPINFOW&>(const_cast<NMHDR&>(header)).item;
        std::string text;
        int image = -1;
        OnListItem(layout, item.iItem, item.iSubItem, text, image);
        if ((item.mask & LVIF_TEXT) && item.pszText != nullptr && item.cchTextMax > 0) {
          const std::wstring wide = Widen(text);
          const std::size_t length = std::min(wide.size(), static_cast<std::size_t>(item.cchTextMax - 1));
          wide.copy(item.pszText, length);
          item.pszText[length] = L'\0';
        }
        if (item.mask & LVIF_IMAGE) item.iImage = image;
        return 0;
      }
      case NM_CLICK:
      case NM_RCLICK: {
        const DWORD at = ::GetMessagePos();
        POINT point{static_cast<short>(LOWORD(at)), static_cast<short>(HIWORD(at))};
        ::ScreenToClient(control->Window, &point);
        OnListMouse(layout, header.code == NM_CLICK ? 1 : 2, false, point);
        return 0;
      }
      default: break;
    }
  } else if (layout.Kind == ControlKind::TabStrip && header.code == TCN_SELCHANGE) {
    OnTabChanged(layout, SelectedTab(control->Window));
    return 0;
  }
  return DefaultHandling(WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
}

LRESULT CALLBACK Form::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    auto* creating = static_cast<Form*>(create->lpCreateParams);
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(creating));
    if (creating != nullptr) creating->window_ = window;
  }
  Form* form = reinterpret_cast<Form*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  if (form == nullptr) return ::DefWindowProcW(window, message, wParam, lParam);
  try {
    if (message == WM_NCDESTROY) {
      const LRESULT result = form->Dispatch(message, wParam, lParam);
      ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      form->window_ = nullptr;
      form->toolTips_ = nullptr;
      form->created_ = false;
      for (auto& control : form->controls_) control.Window = nullptr;
      auto& forms = Registry();
      forms.erase(std::remove(forms.begin(), forms.end(), form), forms.end());
      form->OnDestroyed();
      if (form->deleteWhenDestroyed_) delete form;
      return result;
    }
    return form->Dispatch(message, wParam, lParam);
  } catch (...) {
    // Nothing may unwind into user32; the message gets the system's handling.
    return ::DefWindowProcW(window, message, wParam, lParam);
  }
}

LRESULT CALLBACK Form::ListProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                DWORD_PTR data) noexcept {
  try {
    auto* form = reinterpret_cast<Form*>(data);
    int button = 0;
    switch (message) {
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
  }
  return ::DefSubclassProc(window, message, wParam, lParam);
}

LRESULT CALLBACK Form::LinkProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                DWORD_PTR data) noexcept {
  try {
    auto* form = reinterpret_cast<Form*>(data);
    switch (message) {
      case WM_SETCURSOR: ::SetCursor(::LoadCursorW(nullptr, IDC_HAND)); return TRUE;
      case WM_MOUSEMOVE:
        if (auto* control = form->FindByWindow(window); control && control->Layout->Kind == ControlKind::Link) {
          form->OnLinkHover(*control->Layout);
        }
        break;
      case WM_NCDESTROY: ::RemoveWindowSubclass(window, LinkProc, kLinkSubclassId); break;
      default: break;
    }
  } catch (...) {
  }
  return ::DefSubclassProc(window, message, wParam, lParam);
}

}  // namespace kavelin::ui::win32
