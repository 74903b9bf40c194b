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
//
// The form itself keeps the window, its controls' state and their places
// (form.cpp); control_factory makes each control's window, and
// form_routing.cpp carries the messages of the window and its controls to
// the On... events.
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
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

  [[nodiscard]] int ClientWidthTwips() const noexcept;
  [[nodiscard]] int ClientHeightTwips() const noexcept;
  void SetClientSize(int widthTwips, int heightTwips) noexcept;
  void CentreOnScreen() noexcept;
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

  // The controls by their identity; FormOf gives them to a window under its
  // own enum only. A control that could not be made is nullptr or left alone.
  [[nodiscard]] HWND Control(ControlId id) const noexcept;
  void SetText(ControlId id, const std::string& utf8);
  void SetColour(ControlId id, std::uint32_t colour);
  void SetUnderline(ControlId id, bool underline);
  void SetFont(ControlId id, const FontSpec& font);
  void SetVisible(ControlId id, bool visible);
  // Moves a control to a place on the form's client area, in twips; its size stays.
  void MoveControl(ControlId id, int left, int top);
  [[nodiscard]] TwipsRect ControlPlace(ControlId id) const noexcept;
  // Places a control on the form's client area, in twips; the controls it
  // contains (a frame's, a panel's) move with it. A size the control refuses
  // leaves it as it was.
  void PlaceControl(ControlId id, const TwipsRect& place);
  void Redraw(ControlId id);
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
  // The window is gone: its handles are dropped and the form leaves OpenForms.
  void Forget() noexcept;
  void CreateControls();
  void CreateToolTips();
  LRESULT OnNotify(const NMHDR& header);
  // Installs the subclasses through which links and lists report the mouse.
  void HookControl(const ControlState& control);
  void DockStatusBars() noexcept;
  void FitToText(ControlState& control);
  ControlState* Find(ControlId id) noexcept;
  const ControlState* Find(ControlId id) const noexcept;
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

// A form whose controls are named by the enum of its table (Id, ending with
// Count): the only way to reach them, so that a control of another window or
// a misspelt one does not compile.
template <typename Id>
requires std::is_enum_v<Id>
class FormOf : public Form {
 public:
  // False too when the table does not have a row for every value of Id.
  bool Create(const FormSpec& layout, HWND owner) {
    return layout.Controls.size() == static_cast<std::size_t>(Id::Count) && Form::Create(layout, owner);
  }

  [[nodiscard]] static Id IdOf(const ControlSpec& control) noexcept { return static_cast<Id>(control.Id.Value); }

  [[nodiscard]] HWND Control(Id id) const noexcept { return Form::Control(id); }
  void SetText(Id id, const std::string& utf8) { Form::SetText(id, utf8); }
  void SetColour(Id id, std::uint32_t colour) { Form::SetColour(id, colour); }
  void SetUnderline(Id id, bool underline) { Form::SetUnderline(id, underline); }
  void SetFont(Id id, const FontSpec& font) { Form::SetFont(id, font); }
  void SetVisible(Id id, bool visible) { Form::SetVisible(id, visible); }
  void MoveControl(Id id, int left, int top) { Form::MoveControl(id, left, top); }
  [[nodiscard]] TwipsRect ControlPlace(Id id) const noexcept { return Form::ControlPlace(id); }
  void PlaceControl(Id id, const TwipsRect& place) { Form::PlaceControl(id, place); }
  void Redraw(Id id) { Form::Redraw(id); }

 protected:
  FormOf() = default;
};

}  // namespace kavelin::ui::win32
