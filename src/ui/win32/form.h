#pragma once
// A window built from its table (ui/form_table.h): the Win32 half of the
// window layer. A subclass adds its behaviour by overriding the On... events;
// every call from user32 into it passes one boundary that catches everything,
// so no exception ever crosses the system.
//
// Controls are real child windows of the standard classes: a label is a
// STATIC, a link a STATIC with SS_NOTIFY and the hand cursor, a frame a group
// box, a button a BUTTON, pictures and images owner-drawn STATICs. All of them
// are children of the form itself, placed by adding the places of the frames
// they sit in, so the form hears every click and colour request.
//
// The common controls of comctl32 v6 join them: a list view (SysListView32,
// report view, worked on through ListView), a tab strip (SysTabControl32),
// which lies beneath the controls placed over it, and a status bar
// (msctls_statusbar32) docked to the bottom edge, whose window text is the
// text of its first panel.
#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/form_table.h"
#include "ui/win32/font_cache.h"
#include "ui/win32/window_handles.h"

namespace kavelin::ui::win32 {

class Form {
 public:
  virtual ~Form();
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;

  // Creates the window, hidden, with its controls. The table's size is that
  // of the client area, so that every control of the table shows whole.
  // owner keeps the window out of the taskbar and the task list. False when
  // the window could not be made.
  bool Create(const FormSpec& layout, HWND owner);

  [[nodiscard]] HWND Handle() const noexcept { return window_; }
  [[nodiscard]] bool IsOpen() const noexcept { return window_ != nullptr; }
  [[nodiscard]] int Dpi() const noexcept { return dpi_; }
  [[nodiscard]] int ToPixels(int twips) const noexcept;
  [[nodiscard]] int ToTwips(int pixels) const noexcept;

  // Controls by their table name and array index (-1 for a single control).
  [[nodiscard]] HWND Control(std::string_view name, int index = -1) const noexcept;
  void SetText(std::string_view name, int index, const std::string& utf8);
  void SetColour(std::string_view name, int index, std::uint32_t colour);
  void SetUnderline(std::string_view name, int index, bool underline);
  void SetFont(std::string_view name, int index, const FontSpec& font);
  void SetVisible(std::string_view name, int index, bool visible);
  // Moves a control to a place on the form's client area, in twips; its size stays.
  void MoveControl(std::string_view name, int index, int left, int top);
  [[nodiscard]] TwipsRect ControlPlace(std::string_view name, int index = -1) const noexcept;
  // Places a control on the form's client area, in twips; the controls it
  // contains (a frame's, a panel's) move with it. A size the control refuses
  // leaves it as it was.
  void PlaceControl(std::string_view name, int index, const TwipsRect& place);
  [[nodiscard]] int ClientWidthTwips() const noexcept;
  [[nodiscard]] int ClientHeightTwips() const noexcept;
  void SetClientSize(int widthTwips, int heightTwips) noexcept;
  void CentreOnScreen() noexcept;
  void Redraw(std::string_view name, int index = -1);

  void StartTimer(int id, std::uint32_t milliseconds) noexcept;
  void StopTimer(int id) noexcept;

  // The forms open now, oldest first.
  [[nodiscard]] static std::vector<Form*> OpenForms();
  // The form that owns a top-level window, or nullptr.
  [[nodiscard]] static Form* FromHandle(HWND window) noexcept;

 protected:
  Form() = default;

  // Events; the defaults do nothing.
  virtual void OnCreated() {}
  virtual void OnClick(const ControlSpec& /*control*/) {}
  virtual void OnLinkHover(const ControlSpec& /*link*/) {}
  virtual void OnMouseMove(POINT /*clientPixels*/) {}
  virtual void OnTimer(int /*id*/) {}
  // The client area changed size; the status bars are docked already.
  virtual void OnResize() {}
  // A mouse button went down over a list view (before the list acts on it),
  // or came up: button 1 left, 2 right, 3 middle; the point in the list's
  // client pixels. A list view reports a right button's release once it has
  // finished with the click; the keyboard's menu key reports as that release.
  virtual void OnListMouse(const ControlSpec& /*list*/, int /*button*/, bool /*down*/, POINT /*clientPixels*/) {}
  // A virtual list asks for what row shows in column; image -1 for none.
  virtual void OnListItem(const ControlSpec& /*list*/, int /*row*/, int /*column*/, std::string& /*text*/,
                          int& /*image*/) {}
  // The user picked another tab (from 0).
  virtual void OnTabChanged(const ControlSpec& /*tabs*/, int /*tab*/) {}
  virtual void OnDestroyed() {}
  // Draws over a picture or image control after its icon.
  virtual void OnDrawPicture(const ControlSpec& control, HDC dc, const RECT& area);
  // Any other message; the default lets the system handle it.
  virtual LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);

  LRESULT DefaultHandling(UINT message, WPARAM wParam, LPARAM lParam) noexcept;
  // Deletes the object when its window is gone: for windows that are created
  // each time they open.
  void DeleteWhenDestroyed() noexcept { deleteWhenDestroyed_ = true; }

 private:
  struct ControlState {
    const ControlSpec* Layout = nullptr;
    HWND Window = nullptr;
    std::uint32_t Colour = kDefaultColour;
    FontSpec Font{};
    UniqueIcon Icon;
  };

  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept;
  static LRESULT CALLBACK ListProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                   DWORD_PTR form) noexcept;
  static LRESULT CALLBACK LinkProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                   DWORD_PTR form) noexcept;
  LRESULT Dispatch(UINT message, WPARAM wParam, LPARAM lParam);
  void CreateControls();
  void CreateToolTips();
  void SetUpCommonControl(ControlState& control);
  LRESULT OnNotify(const NMHDR& header);
  void DockStatusBars() noexcept;
  void FitToText(ControlState& control);
  ControlState* Find(std::string_view name, int index) noexcept;
  const ControlState* Find(std::string_view name, int index) const noexcept;
  ControlState* FindByWindow(HWND window) noexcept;
  void ApplyFont(ControlState& control);
  // A solid brush of the colour, made once per window; the button face for kDefaultColour.
  HBRUSH BrushOf(std::uint32_t colour);

  const FormSpec* spec_ = nullptr;
  HWND window_ = nullptr;
  HWND toolTips_ = nullptr;
  int dpi_ = 96;
  FontCache fonts_{96};
  std::vector<ControlState> controls_;
  std::vector<std::pair<std::uint32_t, UniqueGdiObject>> brushes_;
  bool deleteWhenDestroyed_ = false;
  bool created_ = false;  // every control exists
};

}  // namespace kavelin::ui::win32
