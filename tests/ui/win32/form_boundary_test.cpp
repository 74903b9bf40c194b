// A handler of a form that throws stops at the window's boundary: nothing
// unwinds into the system, the window goes on taking messages, and the
// failure leaves one line in the diagnostics.
#include <gtest/gtest.h>
#include <windows.h>

#include <array>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/recorded_diagnostics.h"
#include "ui/win32/form.h"

namespace kavelin::ui::win32 {
namespace {

enum class B { Link, Count };

// clang-format off
constexpr std::array kControls = {
    ControlSpec{.Kind = ControlKind::Link, .Id = B::Link, .Left = 150, .Top = 150, .Caption = "查看"},
};
static_assert(IdsFollowRows<B>(kControls));
constexpr FormSpec kForm{.ClassName = "kavelin_form_boundary_test", .Caption = "测试", .Width = 3000, .Height = 1500,
                         .Controls = kControls};
// clang-format on

class ThrowingForm final : public FormOf<B> {
 public:
  int timers = 0;
  void OnTimer(int /*id*/) override {
    ++timers;
    throw std::runtime_error("timer");
  }
  void OnLinkHover(const ControlSpec& /*link*/) override { throw std::runtime_error("hover"); }
};

TEST(FormBoundaryTest, AThrowingHandlerIsWrittenDownAndTheWindowGoesOn) {
  const struct Case {
    const char* Line;
    void (*Send)(ThrowingForm&);
  } cases[] = {
      {"ui: handling a window message failed",
       [](ThrowingForm& form) { ::SendMessageW(form.Handle(), WM_TIMER, 7, 0); }},
      {"ui: handling the mouse over a link failed",
       [](ThrowingForm& form) { ::SendMessageW(form.Control(B::Link), WM_MOUSEMOVE, 0, MAKELPARAM(1, 1)); }},
  };
  for (const Case& c : cases) {
    ThrowingForm form;
    ASSERT_TRUE(form.Create(kForm, nullptr));
    const test::RecordedDiagnostics diagnostics;
    c.Send(form);
    EXPECT_EQ(diagnostics.Lines(), std::vector<std::string>{c.Line});
    ::SendMessageW(form.Handle(), WM_TIMER, 7, 0);  // still answering
    EXPECT_GE(form.timers, 1) << c.Line;
    EXPECT_TRUE(::IsWindow(form.Handle())) << c.Line;
  }
}

}  // namespace
}  // namespace kavelin::ui::win32
