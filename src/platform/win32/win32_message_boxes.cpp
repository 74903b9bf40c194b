/*
 * Shows a Windows message box, widening the text and title and passing the owner and flags through
 * unchanged.
 */
#include "platform/win32/win32_message_boxes.h"

#include <windows.h>

#include "platform/win32/wide_text.h"

namespace kavelin::platform::win32 {

int Win32MessageBoxes::Show(NativeWindow owner, const std::string& text, const std::string& title,
                            std::uint32_t flags) noexcept {
  try {
    return MessageBoxW(static_cast<HWND>(owner), Widen(text).c_str(), Widen(title).c_str(), flags);
  } catch (...) {
    // A failed conversion returns 0, the same value MessageBoxW gives when it fails.
    return 0;
  }
}

}  // namespace kavelin::platform::win32
