#pragma once
// UTF-8 inside, UTF-16 at the Windows API boundary.
#include <string>
#include <string_view>

namespace kavelin::platform::win32 {

[[nodiscard]] std::wstring Widen(std::string_view utf8);
[[nodiscard]] std::string Narrow(std::wstring_view wide);

}  // namespace kavelin::platform::win32
