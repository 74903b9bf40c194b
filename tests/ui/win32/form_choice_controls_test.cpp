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

constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kPaleYellow = 0xE1FFFF;

// clang-format off
constexpr std::array kControls = {
    ControlSpec{.Kind = ControlKind::Option, .Name = "Option1", .Left = 100, .Top = 100, .Width = 900, .Height = 255,
                .Caption = "允许"},
    ControlSpec{.Kind = ControlKind::Check, .Name = "Check1", .Left = 100, .Top = 500, .Width = 1800, .Height = 255,
                .Caption = "终止父程序进程"},
    ControlSpec{.Kind = ControlKind::Combo, .Name = "Combo1", .Left = 100, .Top = 900, .Width = 1600, .Height = 300},
    ControlSpec{.Kind = ControlKind::TextBox, .Name = "txtMsg", .Left = 100, .Top = 1400, .Width = 3000,
                .Height = 600},
    ControlSpec{.Kind = ControlKind::Label, .Name = "lblTip", .Left = 100, .Top = 2100, .Caption = "提示",
                .Background = kPaleYellow, .Border = true},
    ControlSpec{.Kind = ControlKind::Label, .Name = "lblSystem", .Left = 1500, .Top = 2100, .Caption = "系统",
                .Colour = kSystemWindowText, .Background = kSystemWindow},
};
constexpr FormSpec kForm{.ClassName = "kavelin_choice_test", .Caption = "测试", .Width = 4000, .Height = 2600,
                         .Controls = kControls, .Background = kWhite};
// clang-format on

class ChoiceForm final : public Form {
 public:
  std::string clicked;
  void OnClick(const ControlSpec& control) override { clicked += std::string(control.Name) + " "; }
};

std::wstring ClassOf(HWND window) {
  wchar_t name[64] = {};
  ::GetClassNameW(window, name, 64);
  return name;
}

COLORREF BrushColour(LRESULT brush) {
  LOGBRUSH info{};
  ::GetObjectW(reinterpret_cast<HBRUSH>(brush), sizeof(info), &info);
  return info.lbColor;
}

TEST(FormChoiceTest, ChoicesReportClicksAndLeaveTheirStateToTheWindow) {
  ChoiceForm form;
  ASSERT_TRUE(form.Create(kForm, nullptr));
  struct Expected {
    const char* name;
    const wchar_t* className;
    LONG_PTR style;
  } expected[] = {
      {"Option1", L"Button", BS_RADIOBUTTON},
      {"Check1", L"Button", BS_CHECKBOX},
      {"Combo1", L"ComboBox", CBS_DROPDOWNLIST},
      {"txtMsg", L"Edit", ES_MULTILINE | ES_READONLY},
  };
  for (const auto& e : expected) {
    const HWND control = form.Control(e.name);
    ASSERT_NE(control, nullptr) << e.name;
    EXPECT_EQ(_wcsicmp(ClassOf(control).c_str(), e.className), 0) << e.name;
    EXPECT_EQ(::GetWindowLongPtrW(control, GWL_STYLE) & e.style, e.style) << e.name;
  }

  ::SendMessageW(form.Control("Option1"), BM_CLICK, 0, 0);
  ::SendMessageW(form.Control("Check1"), BM_CLICK, 0, 0);
  EXPECT_EQ(form.clicked, "Option1 Check1 ");
  EXPECT_EQ(::SendMessageW(form.Control("Option1"), BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(::SendMessageW(form.Control("Check1"), BM_GETCHECK, 0, 0), BST_UNCHECKED);

  // A drop-down list reports a change of item, not the opening of its list.
  const HWND combo = form.Control("Combo1");
  ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"程序"));
  ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"父程序"));
  form.clicked.clear();
  ::SendMessageW(form.Handle(), WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(combo), CBN_DROPDOWN),
                 reinterpret_cast<LPARAM>(combo));
  EXPECT_EQ(form.clicked, "");
  ::SendMessageW(form.Handle(), WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(combo), CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(combo));
  EXPECT_EQ(form.clicked, "Combo1 ");
}

TEST(FormChoiceTest, ControlsTakeTheirOwnOrTheFormsBackground) {
  ChoiceForm form;
  ASSERT_TRUE(form.Create(kForm, nullptr));
  const HDC dc = ::GetDC(form.Handle());
  const auto colourFor = [&](const char* name) {
    return BrushColour(::SendMessageW(form.Handle(), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                                      reinterpret_cast<LPARAM>(form.Control(name))));
  };
  EXPECT_EQ(colourFor("txtMsg"), kWhite);
  EXPECT_EQ(colourFor("lblTip"), kPaleYellow);
  // System colours follow the user's scheme: the window and its text colour.
  EXPECT_EQ(colourFor("lblSystem"), ::GetSysColor(COLOR_WINDOW));
  EXPECT_EQ(::GetTextColor(dc), ::GetSysColor(COLOR_WINDOWTEXT));
  ::ReleaseDC(form.Handle(), dc);
  EXPECT_NE(::GetWindowLongPtrW(form.Control("lblTip"), GWL_STYLE) & WS_BORDER, 0);
}

TEST(FormChoiceTest, FormIsMadeAgainAfterItsWindowWasDestroyed) {
  ChoiceForm form;
  ASSERT_TRUE(form.Create(kForm, nullptr));
  ::DestroyWindow(form.Handle());
  EXPECT_FALSE(form.IsOpen());
  ASSERT_TRUE(form.Create(kForm, nullptr));
  ASSERT_NE(form.Control("Option1"), nullptr);
  EXPECT_EQ(::GetParent(form.Control("Option1")), form.Handle());
  ::SendMessageW(form.Control("Option1"), BM_CLICK, 0, 0);
  EXPECT_EQ(form.clicked, "Option1 ");
}

}  // namespace
}  // namespace kavelin::ui::win32
