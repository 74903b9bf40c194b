#pragma once
// Shortening paths, file names and command lines to a width in ANSI bytes,
// with "..." where something was left out, for labels of limited width.

#include <cstdint>
#include <string>
#include <string_view>

namespace kavelin {

// A path in at most n bytes: its drive, "...", as many whole trailing folders
// as fit, and the file name (itself shortened when even it is too long).
[[nodiscard]] std::string FitPath(std::string_view path, std::int32_t n);
// A file name in at most n bytes, keeping its extension.
[[nodiscard]] std::string FitFileName(std::string_view name, std::int32_t n);
// A command line in at most n bytes, keeping its beginning.
[[nodiscard]] std::string FitParams(std::string_view text, std::int32_t n);

}  // namespace kavelin
