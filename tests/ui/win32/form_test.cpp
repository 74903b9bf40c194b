// The window layer builds real windows from a table: every control a child
// window of its standard class, with its caption as window text, at its place.
#include <gtest/gtest.h>
#include <windows.h>

#include <array>
#include <string>

#include "ui/twips.h"
#include "ui/win32/form.h"
#include "ui/win32/window_helpers.h"

namespace kavelin::ui::win32 {
namespace {

// Count has no row, so Control(T::Count) must return null.
enum class T { Frame, Text, ViewLink, AboutLink, HiddenImage, Ok, Count };
constexpr const char* kNames[] = {"Frame", "Text", "ViewLink", "AboutLink", "HiddenImage", "Ok"};

// clang-format off
constexpr std::array kControls = {
    ControlSpec{.Kind = ControlKind::Frame, .Id = T::Frame, .Left = 150, .Top = 300, .Width = 3000, .Height = 1500},
    ControlSpec{.Kind = ControlKind::Label, .Id = T::Text, .Container = T::Frame, .Left = 150, .Top = 150,
                .Caption = "保护状态>"},
    ControlSpec{.Kind = ControlKind::Link, .Id = T::ViewLink, .Index = 0, .Container = T::Frame, .Left = 1500,
                .Top = 150, .Caption = "查看", .Colour = 0xCC9900},
    ControlSpec{.Kind = ControlKind::Link, .Id = T::AboutLink, .Index = 1, .Container = T::Frame, .Left = 1500,
                .Top = 600, .Caption = "关于", .Colour = 0xCC9900},
    ControlSpec{.Kind = ControlKind::Image, .Id = T::HiddenImage, .Left = 60, .Top = 60, .Width = 240, .Height = 240,
                .Hidden = true},
    ControlSpec{.Kind = ControlKind::Button, .Id = T::Ok, .Left = 1200, .Top = 2000, .Width = 975, .Height = 315,
                .Caption = "确定", .Default = true},
};
static_assert(IdsFollowRows<T>(kControls));
// Unlike the choice form, there is no Background, so the form's default background applies.
constexpr FormSpec kForm{.ClassName = "kavelin_form_test", .Caption = "测试", .Width = 4000, .Height = 2600,
                         .Controls = kControls};
// clang-format on

class TestForm final : public FormOf<T> {
 public:
  std::string Clicked;
  // Overwrites rather than appends, so only the last click is seen. Index is -1 for a control
  // given none, as the Ok click shows.
  void OnClick(const ControlSpec& control) override {
    Clicked = std::string(kNames[control.Id.Value]) + "(" + std::to_string(control.Index) + ")";
  }
};

std::wstring TextOf(HWND window) {
  wchar_t text[256] = {};
  ::GetWindowTextW(window, text, 256);
  return text;
}

std::wstring ClassOf(HWND window) {
  wchar_t name[64] = {};
  ::GetClassNameW(window, name, 64);
  return name;
}

// MapWindowPoints with two points converts both corners of the screen rectangle into the parent's
// client coordinates.
RECT PlaceInParent(HWND control) {
  RECT rect{};
  ::GetWindowRect(control, &rect);
  ::MapWindowPoints(HWND_DESKTOP, ::GetParent(control), reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

TEST(FormTest, ControlsAreStandardChildWindowsAtTheirPlaces) {
  TestForm form;
  ASSERT_TRUE(form.Create(kForm, nullptr));
  // Every twips value below is converted at this DPI, the same one the form used to place its
  // controls.
  const int dpi = form.Dpi();

  RECT client{};
  ::GetClientRect(form.Handle(), &client);
  // The table's size is the client area, so a 4000-twip width becomes 4000 twips' worth of pixels
  // across the client area, not the whole window.
  EXPECT_EQ(client.right, TwipsToPixels(4000, dpi));  // the table's size is the client area
  EXPECT_EQ(client.bottom, TwipsToPixels(2600, dpi));

  // Left and Top here are on the form: a control in Frame sits at the frame's offset plus its own.
  // For example, Text is at (150+150, 300+150) = (300, 450), and AboutLink is at (150+1500,
  // 300+600) = (1650, 900).
  struct Expected {
    T Id;
    const wchar_t* ClassName;
    const wchar_t* Text;
    int Left, Top;  // twips on the form
  } expected[] = {
      {T::Frame, L"Button", L"", 150, 300},         {T::Text, L"Static", L"保护状态>", 300, 450},
      {T::ViewLink, L"Static", L"查看", 1650, 450}, {T::AboutLink, L"Static", L"关于", 1650, 900},
      {T::Ok, L"Button", L"确定", 1200, 2000},
  };
  for (const auto& e : expected) {
    const char* name = kNames[static_cast<int>(e.Id)];
    const HWND control = form.Control(e.Id);
    ASSERT_NE(control, nullptr) << name;
    // Even controls whose Container is Frame are children of the form window, not of the frame's
    // group box.
    EXPECT_EQ(::GetParent(control), form.Handle()) << name;
    EXPECT_EQ(_wcsicmp(ClassOf(control).c_str(), e.ClassName), 0) << name;
    EXPECT_EQ(TextOf(control), e.Text) << name;
    const RECT place = PlaceInParent(control);
    EXPECT_EQ(place.left, TwipsToPixels(e.Left, dpi)) << name;
    EXPECT_EQ(place.top, TwipsToPixels(e.Top, dpi)) << name;
  }
  // HiddenImage is left out of the list above, so only its visibility is checked.
  EXPECT_FALSE(::IsWindowVisible(form.Control(T::HiddenImage)));
  EXPECT_EQ(form.Control(T::Count), nullptr);  // a value without a row names no control
}

// A table that does not have a row for every value of the window's enum is
// refused rather than opened with controls that cannot be reached.
TEST(FormTest, RefusesATableShorterThanItsEnum) {
  // first(3) keeps only Frame, Text and ViewLink, three rows short of Count.
  const FormSpec cut{.ClassName = "kavelin_form_test",
                     .Caption = "测试",
                     .Width = 4000,
                     .Height = 2600,
                     .Controls = std::span(kControls).first(3)};
  TestForm form;
  EXPECT_FALSE(form.Create(cut, nullptr));
  // A refused table leaves no window behind.
  EXPECT_FALSE(form.IsOpen());
}

TEST(FormTest, LabelsSizeToTheirTextAndClicksReachTheForm) {
  TestForm form;
  ASSERT_TRUE(form.Create(kForm, nullptr));
  const HWND label = form.Control(T::Text);
  // Text has no Width or Height in the table, yet gets a size greater than zero.
  RECT before = PlaceInParent(label);
  EXPECT_GT(before.right - before.left, 0);
  EXPECT_GT(before.bottom - before.top, 0);
  form.SetText(T::Text, "保护状态> 保护状态> 保护状态>");
  RECT after = PlaceInParent(label);
  // The new text is the old one three times over plus spaces, so a label that resizes to its text
  // must grow to more than twice its width.
  EXPECT_GT(after.right - after.left, 2 * (before.right - before.left));
  EXPECT_EQ(TextOf(label), L"保护状态> 保护状态> 保护状态>");

  // A link reports its click with its array index; a button its click.
  ::SendMessageW(form.Handle(), WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(form.Control(T::AboutLink)), STN_CLICKED),
                 reinterpret_cast<LPARAM>(form.Control(T::AboutLink)));
  // STN_CLICKED, sent with AboutLink's control id, reports that row's Index of 1.
  EXPECT_EQ(form.Clicked, "AboutLink(1)");
  ::SendMessageW(form.Control(T::Ok), BM_CLICK, 0, 0);
  // Ok sets no Index, so it reports -1.
  EXPECT_EQ(form.Clicked, "Ok(-1)");
  // Enter presses the default button.
  const LRESULT defaultId = ::SendMessageW(form.Handle(), DM_GETDEFID, 0, 0);
  EXPECT_EQ(HIWORD(defaultId), DC_HASDEFID);
  EXPECT_EQ(LOWORD(defaultId), ::GetDlgCtrlID(form.Control(T::Ok)));
}

TEST(FormTest, OpenFormsListFollowsWindowsAndTopmostToggles) {
  {
    TestForm form;
    ASSERT_TRUE(form.Create(kForm, nullptr));
    // FromHandle maps the window handle back to the Form object that owns it.
    EXPECT_EQ(Form::FromHandle(form.Handle()), &form);
    // SetTopmost switches WS_EX_TOPMOST on and off in place.
    SetTopmost(form.Handle(), true);
    EXPECT_NE(::GetWindowLongPtrW(form.Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    SetTopmost(form.Handle(), false);
    EXPECT_EQ(::GetWindowLongPtrW(form.Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    ::DestroyWindow(form.Handle());
    EXPECT_FALSE(form.IsOpen());
    // The window's destruction alone removes the form from OpenForms, before the object itself
    // goes away.
    EXPECT_TRUE(Form::OpenForms().empty());
  }
  EXPECT_TRUE(Form::OpenForms().empty());
}

}  // namespace
}  // namespace kavelin::ui::win32
