/*
 * Builds a window and its child controls from a FormSpec table and keeps their state. Create
 * registers the class once per name, sizes the window so its client area matches the table in
 * twips, creates it hidden and adds it to a process-wide registry. It then makes the controls and
 * their tooltips and docks the status bars before OnCreated runs. Setters find a control's
 * ControlState by its table ControlId. Every twips-to-pixel conversion uses the DPI read at
 * creation.
 */
#include "ui/win32/form.h"

#include <commctrl.h>

#include <algorithm>

#include "platform/win32/wide_text.h"
#include "ui/twips.h"
#include "ui/win32/control_factory.h"
#include "ui/win32/gdi_scope.h"

namespace kavelin::ui::win32 {

using platform::win32::Widen;

namespace {

// Child window ids count up from here in table order; id++ runs even when a control fails, so the
// third row always gets 102.
constexpr int kFirstControlId = 100;

std::vector<Form*>& Registry() {
  // One list shared by every form, in the order they were created, which OpenForms relies on for
  // oldest first.
  static std::vector<Form*> forms;
  return forms;
}

bool RegisterFormClass(const std::wstring& className, bool programIcon, WNDPROC procedure) noexcept {
  const HINSTANCE instance = ::GetModuleHandleW(nullptr);
  WNDCLASSEXW existing{};
  existing.cbSize = sizeof(existing);
  // A class already registered under this name is reused as it stands, so the first form's icon
  // choice and procedure hold for all.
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
  // One window per object: a second Create fails while the first lives, and succeeds again once
  // Forget has cleared window_.
  if (window_ != nullptr) return false;
  // Only a pointer is kept, and each ControlState points into layout.Controls, so the table must
  // outlive the form.
  spec_ = &layout;
  dpi_ = ScreenDpi();
  fonts_ = FontCache(dpi_);
  const std::wstring className = Widen(layout.ClassName);
  if (!RegisterFormClass(className, layout.ProgramIcon, WindowProc)) return false;
  const std::wstring caption = Widen(layout.Caption);
  // The table gives the client size; AdjustWindowRectEx grows the rect by the caption and borders
  // of the same styles, so right minus left is the outer width.
  RECT outer{0, 0, ToPixels(layout.Width), ToPixels(layout.Height)};
  ::AdjustWindowRectEx(&outer, StyleOf(layout.Border), FALSE, ExStyleOf(layout.Border));
  const HWND created = ::CreateWindowExW(ExStyleOf(layout.Border), className.c_str(), caption.c_str(),
                                         StyleOf(layout.Border), CW_USEDEFAULT, CW_USEDEFAULT, outer.right - outer.left,
                                         outer.bottom - outer.top, owner, nullptr, ::GetModuleHandleW(nullptr), this);
  if (created == nullptr) return false;
  // Entered only once the window exists, so FromHandle cannot find the form during the messages
  // CreateWindowExW sends.
  Registry().push_back(this);
  // CreateControls parents each control to window_, which this function never assigns; it has to
  // be set by the time CreateWindowExW returns.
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
  controls_.clear();
  // At most one state per table row, so the loop never reallocates and controls_.back() stays the
  // entry just pushed.
  controls_.reserve(spec_->Controls.size());
  int id = kFirstControlId;
  for (const auto& item : spec_->Controls) {
    ControlState control;
    control.Layout = &item;
    control.Colour = item.Colour;
    control.Font = item.Font;
    const TwipsRect place = PlaceOnForm(spec_->Controls, item);
    // Left and width are converted separately, so the control's pixel width is ToPixels(Width)
    // whatever the rounding of its left edge.
    const RECT pixels{ToPixels(place.Left), ToPixels(place.Top), ToPixels(place.Left) + ToPixels(place.Width),
                      ToPixels(place.Top) + ToPixels(place.Height)};
    control.Window = CreateControlWindow(item, pixels, window_, id++);
    // A control whose window failed is left out of controls_, so Find gives nullptr and every
    // setter does nothing for it.
    if (control.Window == nullptr) continue;
    if (item.Icon != 0) control.Icon = LoadProgramIcon(item.Icon, ToPixels(item.Width), ToPixels(item.Height));
    SetUpCommonControl(control.Window, item, dpi_);
    HookControl(control);
    controls_.push_back(std::move(control));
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
  // Each call puts its kind at the very bottom, so tab strips end lowest, panels above them and
  // frames above those.
  sendToBottom(ControlKind::Frame);
  sendToBottom(ControlKind::Panel);
  sendToBottom(ControlKind::TabStrip);
}

void Form::DockStatusBars() noexcept {
  for (const auto& control : controls_) {
    // A status bar places itself along the bottom edge when told the size changed.
    if (control.Layout->Kind == ControlKind::StatusBar) ::SendMessageW(control.Window, WM_SIZE, 0, 0);
  }
}

void Form::CreateToolTips() {
  for (const auto& control : controls_) {
    if (control.Layout->ToolTip == nullptr) continue;
    // The first tooltip that cannot be added ends the loop, leaving later controls without one.
    if (!AddToolTip(toolTips_, window_, control.Window, control.Layout->ToolTip)) return;
  }
}

void Form::ApplyFont(ControlState& control) {
  // The handle belongs to fonts_, not to the control; TRUE has the control redraw with it.
  const HFONT font = fonts_.Get(control.Font);
  ::SendMessageW(control.Window, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  FitToText(control);
}

void Form::FitToText(ControlState& control) {
  const auto kind = control.Layout->Kind;
  // Only labels and links given width 0 in the table size themselves to their text; every other
  // control keeps the table's size.
  if ((kind != ControlKind::Label && kind != ControlKind::Link) || control.Layout->Width != 0) return;
  const int length = ::GetWindowTextLengthW(control.Window);
  // One more character for the NUL that GetWindowTextW writes, dropped by the resize: "OK" uses a
  // buffer of 3 and ends at length 2.
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  ::GetWindowTextW(control.Window, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(length));
  SIZE size = MeasureText(control.Window, text);
  if (size.cx == 0 && size.cy == 0) return;
  if (control.Layout->Border) {
    // A border adds its width on both sides: with a one-pixel system border, text 40 pixels wide
    // gives a control 42 wide.
    size.cx += 2 * ::GetSystemMetrics(SM_CXBORDER);
    size.cy += 2 * ::GetSystemMetrics(SM_CYBORDER);
  }
  ::SetWindowPos(control.Window, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

Form::ControlState* Form::Find(ControlId id) noexcept {
  if (!id.IsSet()) return nullptr;
  for (auto& control : controls_) {
    if (control.Layout->Id == id) return &control;
  }
  return nullptr;
}

const Form::ControlState* Form::Find(ControlId id) const noexcept { return const_cast<Form*>(this)->Find(id); }

Form::ControlState* Form::FindByWindow(HWND window) noexcept {
  // Forget leaves every Window null, so without this check a null window would match the first
  // forgotten control.
  if (window == nullptr) return nullptr;
  for (auto& control : controls_) {
    if (control.Window == window) return &control;
  }
  return nullptr;
}

HWND Form::Control(ControlId id) const noexcept {
  const auto* control = Find(id);
  return control ? control->Window : nullptr;
}

void Form::SetText(ControlId id, const std::string& utf8) {
  auto* control = Find(id);
  if (control == nullptr) return;
  ::SetWindowTextW(control->Window, Widen(utf8).c_str());
  FitToText(*control);
  ::InvalidateRect(control->Window, nullptr, TRUE);
}

void Form::SetColour(ControlId id, std::uint32_t colour) {
  auto* control = Find(id);
  // An unchanged colour costs no repaint; the stored colour takes effect when the control next
  // paints.
  if (control == nullptr || control->Colour == colour) return;
  control->Colour = colour;
  ::InvalidateRect(control->Window, nullptr, TRUE);
}

void Form::SetUnderline(ControlId id, bool underline) {
  auto* control = Find(id);
  if (control == nullptr || control->Font.Underline == underline) return;
  control->Font.Underline = underline;
  ApplyFont(*control);
}

void Form::SetFont(ControlId id, const FontSpec& font) {
  auto* control = Find(id);
  if (control == nullptr) return;
  control->Font = font;
  ApplyFont(*control);
}

void Form::SetVisible(ControlId id, bool visible) {
  if (const HWND control = Control(id)) ::ShowWindow(control, visible ? SW_SHOWNA : SW_HIDE);
}

void Form::MoveControl(ControlId id, int left, int top) {
  if (const HWND control = Control(id)) {
    ::SetWindowPos(control, nullptr, ToPixels(left), ToPixels(top), 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

TwipsRect Form::ControlPlace(ControlId id) const noexcept {
  const HWND control = Control(id);
  RECT rect{};
  if (control == nullptr || !::GetWindowRect(control, &rect)) return {};
  ::MapWindowPoints(HWND_DESKTOP, window_, reinterpret_cast<POINT*>(&rect), 2);
  return {ToTwips(rect.left), ToTwips(rect.top), ToTwips(rect.right - rect.left), ToTwips(rect.bottom - rect.top)};
}

void Form::PlaceControl(ControlId id, const TwipsRect& place) {
  auto* control = Find(id);
  if (control == nullptr || place.Width < 0 || place.Height < 0) return;
  // Read before the move, to know how far contained controls must follow.
  const TwipsRect before = ControlPlace(id);
  if (!::SetWindowPos(control->Window, nullptr, ToPixels(place.Left), ToPixels(place.Top), ToPixels(place.Width),
                      ToPixels(place.Height), SWP_NOZORDER | SWP_NOACTIVATE)) {
    return;
  }
  const int dx = place.Left - before.Left;
  const int dy = place.Top - before.Top;
  // A change of size alone leaves the contained controls where they are.
  if (dx == 0 && dy == 0) return;
  // What sits in the control moves with it.
  for (const auto& inner : controls_) {
    ControlId container = inner.Layout->Container;
    // A control moves when id is its container, its container's container and so on, up to 8
    // levels; a chain that ends, names no table row or goes deeper stops the walk. A frame moved
    // from Left 1200 to 1500 shifts each control inside it right by ToPixels(300).
    for (int depth = 0; container.IsSet() && depth < 8; ++depth) {
      if (container == id) {
        RECT rect{};
        ::GetWindowRect(inner.Window, &rect);
        ::MapWindowPoints(HWND_DESKTOP, window_, reinterpret_cast<POINT*>(&rect), 2);
        ::SetWindowPos(inner.Window, nullptr, rect.left + ToPixels(dx), rect.top + ToPixels(dy), 0, 0,
                       SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        break;
      }
      const ControlSpec* outer = FindControl(spec_->Controls, container);
      container = outer != nullptr ? outer->Container : ControlId{};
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
  // A client rect always starts at 0,0, so right is the width; a failed call gives 0.
  return ::GetClientRect(window_, &client) ? ToTwips(client.right) : 0;
}

int Form::ClientHeightTwips() const noexcept {
  RECT client{};
  return ::GetClientRect(window_, &client) ? ToTwips(client.bottom) : 0;
}

void Form::Redraw(ControlId id) {
  if (const HWND control = Control(id)) ::InvalidateRect(control, nullptr, TRUE);
}

void Form::StartTimer(int id, std::uint32_t milliseconds) noexcept {
  if (window_ != nullptr) ::SetTimer(window_, static_cast<UINT_PTR>(id), milliseconds, nullptr);
}

void Form::StopTimer(int id) noexcept {
  if (window_ != nullptr) ::KillTimer(window_, static_cast<UINT_PTR>(id));
}

void Form::Forget() noexcept {
  // Only handles are dropped and nothing is destroyed: controls_, their icons and the fonts stay
  // until the next Create or the destructor.
  window_ = nullptr;
  toolTips_ = nullptr;
  created_ = false;
  for (auto& control : controls_) control.Window = nullptr;
  auto& forms = Registry();
  forms.erase(std::remove(forms.begin(), forms.end(), this), forms.end());
}

std::vector<Form*> Form::OpenForms() { return Registry(); }

Form* Form::FromHandle(HWND window) noexcept {
  for (Form* form : Registry()) {
    if (form->window_ == window) return form;
  }
  return nullptr;
}

void Form::OnDrawPicture(const ControlSpec&, HDC, const RECT&) {}

LRESULT Form::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) { return DefaultHandling(message, wParam, lParam); }

LRESULT Form::DefaultHandling(UINT message, WPARAM wParam, LPARAM lParam) noexcept {
  return ::DefWindowProcW(window_, message, wParam, lParam);
}

}  // namespace kavelin::ui::win32
