#pragma once
// Byte-wise text routines: lengths, cuts and searches counted in bytes of the
// system ANSI code page, where a Chinese character counts 2. They take and
// give UTF-8 text; positions count from 1. A cut never leaves half a
// double-byte character: the half is dropped, so a result may be one byte
// shorter than asked for, never longer.

#include <cstdint>
#include <string>
#include <string_view>

namespace kavelin {

[[nodiscard]] std::int32_t AnsiLen(std::string_view s);
[[nodiscard]] std::string AnsiLeft(std::string_view s, std::int32_t n);
[[nodiscard]] std::string AnsiRight(std::string_view s, std::int32_t n);
[[nodiscard]] std::string AnsiMid(std::string_view s, std::int32_t p);
[[nodiscard]] std::string AnsiMid(std::string_view s, std::int32_t p, std::int32_t k);
// Position of the first t in s at or after p; 0 when there is none. Matches
// start on character boundaries only, so a double-byte character whose second
// byte equals the searched byte (0x5C, the backslash, is one) is never split.
[[nodiscard]] std::int32_t AnsiInStr(std::string_view s, std::string_view t, std::int32_t p);
// Position of the last t in s; 0 when there is none.
[[nodiscard]] std::int32_t AnsiInStrRev(std::string_view s, std::string_view t);

}  // namespace kavelin
