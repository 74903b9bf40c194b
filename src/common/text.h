#pragma once
// Text helpers every part of Kavelin shares.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kavelin {

// The text before its first NUL character, or all of it when it holds none.
// Every fixed-width buffer that comes back from the platform is cut this way.
[[nodiscard]] std::string CutAtNul(std::string_view text);

// CutAtNul, then spaces (U+0020 only) removed from both ends: how every text
// field of Trust.dat and Log.dat is read back, so padding never shows.
[[nodiscard]] std::string ReadFixedText(std::string_view text);

// The lines of a file of CR LF lines, without their ends. A last line
// without its CR LF was cut short by a write and is left out.
[[nodiscard]] std::vector<std::string_view> CompleteCrLfLines(std::string_view text);

// Booleans read from outside are true for any non-zero value; written out as 1 or 0.
// Whether two texts are the same, ASCII letters compared without case (as
// the system compares the names of its own files).
[[nodiscard]] bool SameAsciiNoCase(std::string_view a, std::string_view b) noexcept;

[[nodiscard]] constexpr bool BoolFromInt(std::int64_t value) noexcept { return value != 0; }
[[nodiscard]] constexpr const char* BoolText(bool value) noexcept { return value ? "1" : "0"; }

}  // namespace kavelin
