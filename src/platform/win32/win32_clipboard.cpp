/*
 * Puts text on the Windows clipboard as UTF-16: the text is widened first, then the clipboard is
 * opened with retries, emptied, and handed a movable global block that holds the text and its NUL.
 */
#include "platform/win32/win32_clipboard.h"

#include <windows.h>

#include <cstring>

#include "platform/win32/wide_text.h"

namespace kavelin::platform::win32 {

namespace {

// Ten tries 20 ms apart, so SetText waits about 200 ms at most before giving up.
constexpr int kOpenAttempts = 10;
constexpr DWORD kRetryMs = 20;

// Another program may hold the clipboard for a moment.
bool OpenTheClipboard() noexcept {
  for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
    if (::OpenClipboard(nullptr)) return true;
    ::Sleep(kRetryMs);
  }
  return false;
}

}  // namespace

bool Win32Clipboard::SetText(const std::string& text) noexcept {
  std::wstring wide;
  try {
    wide = Widen(text);
  } catch (...) {
    return false;
  }
  if (!OpenTheClipboard()) return false;
  // Empty text leaves the clipboard emptied and counts as done when emptying succeeded.
  bool done = ::EmptyClipboard() != FALSE;
  if (done && !wide.empty()) {
    // One unit more for the NUL that c_str guarantees: 5 units become 12 bytes.
    const std::size_t bytes = (wide.size() + 1) * sizeof(wchar_t);
    HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, bytes);
    void* target = memory != nullptr ? ::GlobalLock(memory) : nullptr;
    done = target != nullptr;
    if (done) {
      std::memcpy(target, wide.c_str(), bytes);
      ::GlobalUnlock(memory);
      // The clipboard owns the memory once it has taken it.
      done = ::SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
    }
    // The block is freed here only when the clipboard did not take it.
    if (!done && memory != nullptr) ::GlobalFree(memory);
  }
  ::CloseClipboard();
  return done;
}

}  // namespace kavelin::platform::win32
