#pragma once
// A window described as a table: the form and its controls with their places
// and sizes in twips, as they were designed. The Win32 layer builds real
// windows from it; host tests check the tables and the layout math.
//
// A control that shows a text or takes a click becomes a child window of a
// standard class whose window text is its caption.

#include <cstdint>
#include <span>
#include <string_view>

namespace kavelin::ui {

enum class ControlKind : std::uint8_t {
  Frame,    // a group box; controls name it as their container
  Label,    // static text that sizes itself to its text when Width is 0
  Link,     // a label that takes clicks, with the hand cursor and underline on hover
  Button,   // a push button
  Picture,  // an owner-drawn picture box showing an icon
  Image,    // a static icon
  Option,   // an option button; the window checks it, a click only reports
  Check,    // a check box; the window ticks it, a click only reports
  Combo,    // a drop-down list; the window fills it, a change of item reports as a click
  TextBox,  // a multi-line, read-only text without a border
  Container,  // a borderless box that groups option buttons into a set of their own; draws nothing
};

struct FontSpec {
  const char* Face = nullptr;  // nullptr: the window's default font
  double Points = 9;
  bool Bold = false;
  bool Underline = false;
};

inline constexpr std::uint32_t kDefaultColour = 0xFFFFFFFF;
// A colour of the system's scheme, followed as the user changes it: the high
// bit and the system colour's index, as in 0x80000005 for the window colour.
inline constexpr std::uint32_t kSystemColourFlag = 0x80000000;
[[nodiscard]] constexpr std::uint32_t SystemColour(int index) noexcept {
  return kSystemColourFlag | static_cast<std::uint32_t>(index);
}
inline constexpr std::uint32_t kSystemWindow = SystemColour(5);      // COLOR_WINDOW
inline constexpr std::uint32_t kSystemWindowText = SystemColour(8);  // COLOR_WINDOWTEXT

struct ControlSpec {
  ControlKind Kind = ControlKind::Label;
  const char* Name = "";
  int Index = -1;                   // position in a control array; -1 for a single control
  const char* Container = nullptr;  // the frame it sits in; nullptr for the window itself
  int Left = 0;                     // twips, relative to the container
  int Top = 0;
  int Width = 0;                    // 0 for a label that sizes itself to its text
  int Height = 0;
  const char* Caption = "";
  FontSpec Font{};
  std::uint32_t Colour = kDefaultColour;  // text colour, 0x00BBGGRR or a system colour
  const char* ToolTip = nullptr;
  int Icon = 0;          // icon resource of a picture or image
  bool Hidden = false;
  bool Default = false;     // the button Enter presses
  bool HandCursor = false;  // links always have it
  std::uint32_t Background = kDefaultColour;  // 0x00BBGGRR or a system colour; by default that of the form
  bool Border = false;                        // a thin single-line border
};

enum class FormBorder : std::uint8_t {
  FixedSingle,  // caption, system menu and minimise box, no sizing, no maximise box
  FixedTool,    // a tool window: caption and close box only
  None,         // no border, no caption
};

struct FormSpec {
  const char* ClassName = "";
  const char* Caption = "";
  int Width = 0;  // the outer size, twips
  int Height = 0;
  FormBorder Border = FormBorder::FixedSingle;
  bool ProgramIcon = false;  // shows the program's icon in its caption
  std::span<const ControlSpec> Controls{};
  std::uint32_t Background = kDefaultColour;  // 0x00BBGGRR; by default the button face
};

struct TwipsRect {
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
  friend bool operator==(const TwipsRect&, const TwipsRect&) = default;
};

// The control of that name and index, or nullptr.
[[nodiscard]] const ControlSpec* FindControl(std::span<const ControlSpec> controls, std::string_view name,
                                             int index = -1) noexcept;

// The control's place relative to the form's client area: its own place plus
// those of the frames it sits in. A container that is not in the table counts
// as the form itself.
[[nodiscard]] TwipsRect PlaceOnForm(std::span<const ControlSpec> controls, const ControlSpec& control) noexcept;

}  // namespace kavelin::ui
