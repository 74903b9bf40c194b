// The window layer's choice controls, text box and colours, and a form made
// again after its window was destroyed, as the decision prompt and the pop-up
// use them.
#include <gtest/gtest.h>
#include <windows.h>

#include <array>
#include <string>

#include "ui/win32/form.h"

namespace kavelin::ui::win32 {
namespace {

// Both colours are compared with the COLORREF read back from a brush. kWhite is the form's own
// background, and kPaleYellow is the Tip label's own background.
constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kPaleYellow = 0xE1FFFF;

// Count ends the enum and has no row. kNames is indexed by each enumerator's value, so its order
// must follow the enum's.
enum class C { Allow, KillParent, Scope, Message, Tip, SystemColours, Count };
constexpr const char* kNames[] = {"Allow", "KillParent", "Scope", "Message", "Tip", "SystemColours"};

// clang-format off
constexpr std::array kControls = {
    ControlSpec{.Kind = ControlKind::Option, .Id = C::Allow, .Left = 100, .Top = 100, .Width = 900, .Height = 255,
                .Caption = "允许"},
    ControlSpec{.Kind = ControlKind::Check, .Id = C::KillParent, .Left = 100, .Top = 500, .Width = 1800, .Height = 255,
                .Caption = "终止父程序进程"},
    ControlSpec{.Kind = ControlKind::Combo, .Id = C::Scope, .Left = 100, .Top = 900, .Width = 1600, .Height = 300},
    ControlSpec{.Kind = ControlKind::TextBox, .Id = C::Message, .Left = 100, .Top = 1400, .Width = 3000,
                .Height = 600},
    ControlSpec{.Kind = ControlKind::Label, .Id = C::Tip, .Left = 100, .Top = 2100, .Caption = "提示",
                .Background = kPaleYellow, .Border = true},
    ControlSpec{.Kind = ControlKind::Label, .Id = C::SystemColours, .Left = 1500, .Top = 2100, .Caption = "系统",
                .Colour = kSystemWindowText, .Background = kSystemWindow},
};
// The build fails if IdsFollowRows rejects the table, so the enum and kControls cannot drift apart
// unnoticed.
static_assert(IdsFollowRows<C>(kControls));
// Controls without a Background of their own take this form's kWhite, as the colour test checks
// for the Message box.
constexpr FormSpec kForm{.ClassName = "kavelin_choice_test", .Caption = "测试", .Width = 4000, .Height = 2600,
                         .Controls = kControls, .Background = kWhite};
// clang-format on

class ChoiceForm final : public FormOf<C> {
 public:
  // Each click appends the control's name and a space, so one string records the order of several
  // clicks. Tests clear it between phases.
  std::string Clicked;
  // control.Id.Value indexes kNames, so it must stay below Count.
  void OnClick(const ControlSpec& control) override { Clicked += std::string(kNames[control.Id.Value]) + " "; }
};

// The buffer starts zeroed, so a failed GetClassNameW yields an empty name rather than garbage. 64
// wide characters is enough for the standard class names compared here.
std::wstring ClassOf(HWND window) {
  wchar_t name[64] = {};
  ::GetClassNameW(window, name, 64);
  return name;
}

// Reads the colour of the brush that a WM_CTLCOLOR handler returned. If GetObjectW fails, info
// stays zeroed and the result is 0.
COLORREF BrushColour(LRESULT brush) {
  LOGBRUSH info{};
  ::GetObjectW(reinterpret_cast<HBRUSH>(brush), sizeof(info), &info);
  return info.lbColor;
}

TEST(FormChoiceTest, ChoicesReportClicksAndLeaveTheirStateToTheWindow) {
  ChoiceForm form;
  ASSERT_TRUE(form.Create(kForm, nullptr));
  struct Expected {
    C Id;
    const wchar_t* ClassName;
    LONG_PTR Style;
  } expected[] = {
      {C::Allow, L"Button", BS_RADIOBUTTON},
      {C::KillParent, L"Button", BS_CHECKBOX},
      {C::Scope, L"ComboBox", CBS_DROPDOWNLIST},
      {C::Message, L"Edit", ES_MULTILINE | ES_READONLY},
  };
  // The mask test checks only that the listed bits are set, so other style bits may be present.
  // BS_RADIOBUTTON and BS_CHECKBOX are the non-automatic kinds, which do not toggle their own
  // check when clicked.
  for (const auto& e : expected) {
    const char* name = kNames[static_cast<int>(e.Id)];
    const HWND control = form.Control(e.Id);
    ASSERT_NE(control, nullptr) << name;
    // Window class names compare without regard to case, hence _wcsicmp.
    EXPECT_EQ(_wcsicmp(ClassOf(control).c_str(), e.ClassName), 0) << name;
    EXPECT_EQ(::GetWindowLongPtrW(control, GWL_STYLE) & e.Style, e.Style) << name;
  }

  ::SendMessageW(form.Control(C::Allow), BM_CLICK, 0, 0);
  ::SendMessageW(form.Control(C::KillParent), BM_CLICK, 0, 0);
  // SendMessageW is synchronous, so OnClick has run for both clicks, in order, before this check.
  EXPECT_EQ(form.Clicked, "Allow KillParent ");
  // Both buttons still read unchecked after a click: neither the control nor the form changed the
  // check state.
  EXPECT_EQ(::SendMessageW(form.Control(C::Allow), BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(::SendMessageW(form.Control(C::KillParent), BM_GETCHECK, 0, 0), BST_UNCHECKED);

  // A drop-down list reports a change of item, not the opening of its list.
  const HWND combo = form.Control(C::Scope);
  ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"程序"));
  ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"父程序"));
  // Cleared so that only the combo's notifications are counted from here.
  form.Clicked.clear();
  ::SendMessageW(form.Handle(), WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(combo), CBN_DROPDOWN),
                 reinterpret_cast<LPARAM>(combo));
  EXPECT_EQ(form.Clicked, "");
  ::SendMessageW(form.Handle(), WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(combo), CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(combo));
  // Only CBN_SELCHANGE reaches OnClick.
  EXPECT_EQ(form.Clicked, "Scope ");
}

// WM_CTLCOLORSTATIC is what statics and read-only edits send their parent. The brush the form
// returns is the background that control gets.
TEST(FormChoiceTest, ControlsTakeTheirOwnOrTheFormsBackground) {
  ChoiceForm form;
  ASSERT_TRUE(form.Create(kForm, nullptr));
  // The same DC is passed to the handler so that the text colour it sets can be read back at the
  // check below.
  const HDC dc = ::GetDC(form.Handle());
  const auto colourFor = [&](C id) {
    return BrushColour(::SendMessageW(form.Handle(), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                                      reinterpret_cast<LPARAM>(form.Control(id))));
  };
  // Message has no Background of its own, so it gets the form's kWhite.
  EXPECT_EQ(colourFor(C::Message), kWhite);
  EXPECT_EQ(colourFor(C::Tip), kPaleYellow);
  // System colours follow the user's scheme: the window and its text colour.
  EXPECT_EQ(colourFor(C::SystemColours), ::GetSysColor(COLOR_WINDOW));
  EXPECT_EQ(::GetTextColor(dc), ::GetSysColor(COLOR_WINDOWTEXT));
  ::ReleaseDC(form.Handle(), dc);
  // Border = true in the table becomes WS_BORDER on the label's window.
  EXPECT_NE(::GetWindowLongPtrW(form.Control(C::Tip), GWL_STYLE) & WS_BORDER, 0);
}

TEST(FormChoiceTest, FormIsMadeAgainAfterItsWindowWasDestroyed) {
  ChoiceForm form;
  ASSERT_TRUE(form.Create(kForm, nullptr));
  ::DestroyWindow(form.Handle());
  EXPECT_FALSE(form.IsOpen());
  // The second Create reuses the same class name as the first one.
  ASSERT_TRUE(form.Create(kForm, nullptr));
  ASSERT_NE(form.Control(C::Allow), nullptr);
  // The handles returned by Control must refer to the new window's children, not to those
  // destroyed with the old window.
  EXPECT_EQ(::GetParent(form.Control(C::Allow)), form.Handle());
  ::SendMessageW(form.Control(C::Allow), BM_CLICK, 0, 0);
  // Clicked was never cleared, and no click happened before the destroy, so exactly one name
  // appears.
  EXPECT_EQ(form.Clicked, "Allow ");
}

}  // namespace
}  // namespace kavelin::ui::win32
