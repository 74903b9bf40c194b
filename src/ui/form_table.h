#pragma once
// A window described as a table: the form and its controls with their places
// and sizes in twips. The Win32 layer builds real windows from it; host tests
// check the tables and the layout math.
//
// A control that shows a text or takes a click becomes a child window of a
// standard class whose window text is its caption.
//
// Every window names its controls by an enum class of its own, whose values
// are the rows of its table in order and end with Count. The table states the
// value of each row, and IdsFollowRows checks at compile time that rows and
// values agree, so a view that names a control wrongly does not compile.

#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>

namespace kavelin::ui {

enum class ControlKind : std::uint8_t {
  Frame,      // a group box; controls name it as their container
  Label,      // static text that sizes itself to its text when Width is 0
  Link,       // a label that takes clicks, with the hand cursor and underline on hover
  Button,     // a push button
  Picture,    // an owner-drawn picture box showing an icon
  Image,      // a static icon
  Option,     // an option button; the window checks it, a click only reports
  Check,      // a check box; the window ticks it, a click only reports
  Combo,      // a drop-down list; the window fills it, a change of item reports as a click
  TextBox,    // a multi-line, read-only text without a border
  Panel,      // a borderless area that other controls name as their container
  ListView,   // a report-view list with the columns of the table
  TabStrip,   // tabs with the captions of the table; the controls of a tab lie over it
  StatusBar,  // docked to the bottom edge of the form, whatever its place in the table
};

// A column of a list view: its header text and width in twips.
struct ColumnSpec {
  const char* Caption = "";
  int Width = 0;
};

// Options of a list view, to combine.
inline constexpr std::uint32_t kListCheckBoxes = 0x01;     // a check box before every item
inline constexpr std::uint32_t kListVirtual = 0x02;        // the window supplies texts and icons on demand
inline constexpr std::uint32_t kListSingleSelect = 0x04;   // one item at a time; multiple by default
inline constexpr std::uint32_t kListFullRowSelect = 0x08;  // the whole row shows selected
inline constexpr std::uint32_t kListKeepSelection = 0x10;  // the selection shows without the focus
inline constexpr std::uint32_t kListGridLines = 0x20;
inline constexpr std::uint32_t kListNoBorder = 0x40;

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

// Which control of its window a row is: a value of the window's enum. It
// converts from any enum so that tables and views write the enum itself.
struct ControlId {
  int Value = -1;  // -1: none

  constexpr ControlId() noexcept = default;
  template <typename Id>
  requires std::is_enum_v<Id>
  constexpr ControlId(Id id) noexcept : Value(static_cast<int>(id)) {}

  [[nodiscard]] constexpr bool IsSet() const noexcept { return Value >= 0; }
  friend constexpr bool operator==(ControlId, ControlId) noexcept = default;
};

struct ControlSpec {
  ControlKind Kind = ControlKind::Label;
  ControlId Id{};         // the window's enum value of this control, equal to its row
  int Index = -1;         // its place among alike controls that the window numbers; -1 when alone
  ControlId Container{};  // the frame or panel it sits in; none for the window itself
  int Left = 0;           // twips, relative to the container
  int Top = 0;
  int Width = 0;  // 0 for a label that sizes itself to its text
  int Height = 0;
  const char* Caption = "";
  FontSpec Font{};
  std::uint32_t Colour = kDefaultColour;  // text colour, 0x00BBGGRR or a system colour
  const char* ToolTip = nullptr;
  int Icon = 0;  // icon resource of a picture or image
  bool Hidden = false;
  bool Default = false;                       // the button Enter presses
  bool HandCursor = false;                    // links always have it
  std::uint32_t Background = kDefaultColour;  // 0x00BBGGRR or a system colour; by default that of the form
  bool Border = false;                        // a thin single-line border
  std::span<const ColumnSpec> Columns{};      // a list view's columns
  std::span<const char* const> Tabs{};        // a tab strip's captions, left to right
  std::uint32_t ListOptions = 0;              // kList... for a list view
};

enum class FormBorder : std::uint8_t {
  FixedSingle,        // caption, system menu and minimise box, no sizing, no maximise box
  FixedTool,          // a tool window: caption and close box only
  None,               // no border, no caption
  Sizable,            // caption, system menu, minimise and maximise boxes, a sizing border
  SizableNoMinimize,  // the same without the minimise box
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

// An item of a pop-up menu, top to bottom; the caption "-" makes a separator,
// which has no identity. The others carry a value of the menu's own enum.
struct MenuItemSpec {
  ControlId Id{};
  const char* Caption = "";
};

struct TwipsRect {
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
  friend bool operator==(const TwipsRect&, const TwipsRect&) = default;
};

// The control of that identity, or nullptr.
[[nodiscard]] const ControlSpec* FindControl(std::span<const ControlSpec> controls, ControlId id) noexcept;

// The control's place relative to the form's client area: its own place plus
// those of the frames it sits in. A container that is not in the table counts
// as the form itself.
[[nodiscard]] TwipsRect PlaceOnForm(std::span<const ControlSpec> controls, const ControlSpec& control) noexcept;

// True when row i of the table is the control Id(i) for every value of Id
// below Id::Count, and every container named is an earlier frame or panel
// of the table: what a window's static_assert checks of its table.
template <typename Id>
requires std::is_enum_v<Id>
[[nodiscard]] constexpr bool IdsFollowRows(std::span<const ControlSpec> controls) noexcept {
  if (controls.size() != static_cast<std::size_t>(Id::Count)) return false;
  for (std::size_t row = 0; row < controls.size(); ++row) {
    const ControlSpec& control = controls[row];
    if (control.Id.Value != static_cast<int>(row)) return false;
    if (!control.Container.IsSet()) continue;
    const auto container = static_cast<std::size_t>(control.Container.Value);
    if (container >= row) return false;
    const ControlKind kind = controls[container].Kind;
    if (kind != ControlKind::Frame && kind != ControlKind::Panel) return false;
  }
  return true;
}

// True when the menu has one item for every value of Id below Id::Count and
// its separators have no identity: what a menu's static_assert checks.
template <typename Id>
requires std::is_enum_v<Id>
[[nodiscard]] constexpr bool MenuHasEachItemOnce(std::span<const MenuItemSpec> items) noexcept {
  constexpr int kCount = static_cast<int>(Id::Count);
  for (int value = 0; value < kCount; ++value) {
    int found = 0;
    for (const MenuItemSpec& item : items) found += item.Id.Value == value ? 1 : 0;
    if (found != 1) return false;
  }
  for (const MenuItemSpec& item : items) {
    const bool separator = item.Caption[0] == '-' && item.Caption[1] == '\0';
    if (separator == item.Id.IsSet() || item.Id.Value >= kCount) return false;
  }
  return true;
}

}  // namespace kavelin::ui
