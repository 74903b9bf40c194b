#include "platform/win32/wide_text.h"

#include <windows.h>

#include "platform/ansi_codec.h"
#include "platform/extended_path.h"
#include "platform/wtf8.h"

namespace kavelin::platform::win32 {
namespace {

std::wstring ToWide(UINT codePage, std::string_view text) {
  if (text.empty()) return {};
  const int length = MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (length <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
  return wide;
}

std::string FromWide(UINT codePage, std::wstring_view wide) {
  if (wide.empty()) return {};
  const int length =
      WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  if (length <= 0) return {};
  std::string text(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()), text.data(), length, nullptr, nullptr);
  return text;
}

}  // namespace

std::wstring Widen(std::string_view utf8) {
  std::wstring wide;
  (void)UnitsFromWtf8(utf8, wide, Wtf8Errors::Substitute);  // never fails when substituting
  return wide;
}

bool WidenExact(std::string_view utf8, std::wstring& wide) noexcept {
  try {
    return UnitsFromWtf8(utf8, wide, Wtf8Errors::Fail);
  } catch (...) {
    return false;
  }
}

bool WidenPath(std::string_view utf8, std::wstring& wide) noexcept {
  try {
    // The system reads a path up to its first NUL: text after one would be dropped.
    if (utf8.find('\0') != std::string_view::npos) return false;
    return WidenExact(ExtendedLengthPath(utf8), wide);
  } catch (...) {
    return false;
  }
}

std::string Narrow(std::wstring_view wide) { return Wtf8FromUnits(wide); }

}  // namespace kavelin::platform::win32

namespace kavelin::platform {

// Through UTF-16, where the code page's own conversion gives '?' for what it
// lacks: a lone surrogate as much as any character outside code page 936.
std::string Utf8ToAnsi(std::string_view utf8) { return win32::FromWide(CP_ACP, win32::Widen(utf8)); }
std::string AnsiToUtf8(std::string_view ansi) { return win32::Narrow(win32::ToWide(CP_ACP, ansi)); }
bool IsAnsiLeadByte(unsigned char b) noexcept { return IsDBCSLeadByte(b) != FALSE; }

}  // namespace kavelin::platform
