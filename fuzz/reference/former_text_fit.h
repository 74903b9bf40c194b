#pragma once
// Path fitting as it was before it was made linear (quadratic in the path's
// length): the reference the linear routines are compared with.

#include <cstdint>
#include <string>
#include <string_view>

namespace kavelin::former {

[[nodiscard]] std::int32_t AnsiLen(std::string_view s);
[[nodiscard]] std::string AnsiLeft(std::string_view s, std::int32_t n);
[[nodiscard]] std::string AnsiRight(std::string_view s, std::int32_t n);
[[nodiscard]] std::string AnsiMid(std::string_view s, std::int32_t p);
[[nodiscard]] std::string AnsiMid(std::string_view s, std::int32_t p, std::int32_t k);
[[nodiscard]] std::int32_t AnsiInStr(std::string_view s, std::string_view t, std::int32_t p);
[[nodiscard]] std::int32_t AnsiInStrRev(std::string_view s, std::string_view t);
[[nodiscard]] std::string FitPath(std::string_view path, std::int32_t n);
[[nodiscard]] std::string FitFileName(std::string_view name, std::int32_t n);
[[nodiscard]] std::string FitParams(std::string_view text, std::int32_t n);

}  // namespace kavelin::former
