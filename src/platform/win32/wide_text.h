#pragma once
// 8-bit text inside, UTF-16 at the Windows API boundary, converted exactly
// both ways (see platform/wtf8.h): a name the system gives comes back to it
// as the same units, lone surrogates included.
#include <string>
#include <string_view>

namespace kavelin::platform::win32 {

// Text for the system: bytes that form no character become U+FFFD, as the
// system's own conversion does. For paths use WidenPath.
[[nodiscard]] std::wstring Widen(std::string_view utf8);
// Exact: false, wide untouched, when utf8 is not what Narrow writes for some
// units. Nothing is substituted, so the result never names another file.
[[nodiscard]] bool WidenExact(std::string_view utf8, std::wstring& wide) noexcept;
// A path for the file APIs: exact, and absolute paths in the "\\?\" form (see
// platform/extended_path.h), so that the system opens the very name given.
// False when the text is no exact name, or holds a NUL.
[[nodiscard]] bool WidenPath(std::string_view utf8, std::wstring& wide) noexcept;
// Never fails and never loses a unit.
[[nodiscard]] std::string Narrow(std::wstring_view wide);

}  // namespace kavelin::platform::win32
