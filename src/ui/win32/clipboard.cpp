/*
 * Converts the UTF-8 text to UTF-16 and gives it to the clipboard in a moveable global block,
 * freeing the block itself whenever the clipboard did not take it.
 */
#include "ui/win32/clipboard.h"

#include <cstring>

#include "platform/win32/wide_text.h"

namespace kavelin::ui::win32 {

void SetClipboardText(HWND owner, const std::string& utf8) noexcept {
  try {
    // Widening runs before OpenClipboard, so an exception from it never leaves the clipboard open.
    const std::wstring text = platform::win32::Widen(utf8);
    if (!::OpenClipboard(owner)) return;
    ::EmptyClipboard();
    // The size includes the terminating NUL wchar_t that CF_UNICODETEXT text needs, so an empty
    // text still copies one character.
    const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    if (HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, bytes)) {
      if (void* target = ::GlobalLock(memory)) {
        std::memcpy(target, text.c_str(), bytes);
        ::GlobalUnlock(memory);
        // The clipboard owns the memory once it took it.
        if (::SetClipboardData(CF_UNICODETEXT, memory) == nullptr) ::GlobalFree(memory);
      } else {
        ::GlobalFree(memory);
      }
    }
    ::CloseClipboard();
  } catch (...) {
  }
}

}  // namespace kavelin::ui::win32
