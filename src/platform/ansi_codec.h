#pragma once
// The system ANSI code page as a codec. Text is UTF-8 inside Kavelin; the ANSI
// code page (936 on the Chinese Windows Kavelin targets) is used only where a
// format is fixed in bytes: Trust.dat, Log.dat, Set.ini, the saved log text and
// every width counted in bytes.
//
// Windows: CP_ACP. Host: GBK through iconv.

#include <cstddef>
#include <string>
#include <string_view>

namespace kavelin::platform {

// UTF-8 to ANSI bytes. A character the code page lacks becomes '?'.
[[nodiscard]] std::string Utf8ToAnsi(std::string_view utf8);
// ANSI bytes to UTF-8. A byte sequence the code page does not define becomes '?'.
[[nodiscard]] std::string AnsiToUtf8(std::string_view ansi);
// True when b starts a double-byte character of the code page.
[[nodiscard]] bool IsAnsiLeadByte(unsigned char b) noexcept;

}  // namespace kavelin::platform
