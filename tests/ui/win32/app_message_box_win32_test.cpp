// A real message box, answered from a timer of the thread that runs it: the
// box's own loop serves the timer. Needs a display (the test script starts one).
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/win32/wide_text.h"
#include "platform/win32/win32_message_boxes.h"
#include "ui/app_message_box.h"

namespace kavelin {
namespace {

struct SeenBox {
  std::wstring Title;
  std::wstring Text;
};
SeenBox seenBox;

BOOL CALLBACK AnswerIfMessageBox(HWND window, LPARAM) {
  wchar_t className[32] = {};
  GetClassNameW(window, className, 32);
  if (std::wstring(className) != L"#32770") return TRUE;
  wchar_t text[256] = {};
  GetWindowTextW(window, text, 256);
  seenBox.Title = text;
  GetDlgItemTextW(window, 0xFFFF, text, 256);  // the message's static control
  seenBox.Text = text;
  PostMessageW(window, WM_COMMAND, MAKEWPARAM(IDNO, BN_CLICKED), 0);
  return FALSE;
}

void CALLBACK OnTimer(HWND, UINT, UINT_PTR, DWORD) { EnumThreadWindows(GetCurrentThreadId(), AnswerIfMessageBox, 0); }

TEST(AppMessageBoxWin32Test, ShowsTheTextUnderTheAppTitleAndReturnsTheAnswer) {
  platform::win32::Win32MessageBoxes boxes;
  const UINT_PTR timer = SetTimer(nullptr, 0, 100, OnTimer);
  ASSERT_NE(timer, 0u);
  const int answer = AppMessageBox(boxes, nullptr, "确认清除?", platform::kMbYesNo | platform::kMbIconInformation);
  KillTimer(nullptr, timer);
  EXPECT_EQ(answer, platform::kIdNo);
  EXPECT_EQ(platform::win32::Narrow(seenBox.Title), "Kavelin");
  EXPECT_EQ(platform::win32::Narrow(seenBox.Text), "确认清除?");
}

}  // namespace
}  // namespace kavelin
