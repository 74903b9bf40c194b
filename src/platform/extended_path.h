#pragma once
// Windows reworks a plain path before it opens anything: it drops the dots
// and spaces at the end of every name ("tool.exe." opens "tool.exe"), maps
// names such as "nul" to devices and stops at MAX_PATH. A file can be made
// and started under such a name through the "\\?\" form, which Windows passes
// on unchanged; a check that opened it by the plain name would read another
// file. So every absolute path goes to the system in that form:
//
//   X:\dir\name          -> \\?\X:\dir\name
//   \\server\share\name  -> \\?\UNC\server\share\name
//
// The rest of what Windows does to a plain path is done here first, so that
// such a path still names what it named before: '/' is a separator, empty
// and "." names are dropped and ".." takes back the name before it (never the
// drive or the share). Paths already in "\\?\" form, other device and NT
// paths ("\\.\", "\??\") and relative paths stay as they are.
//
// Portable, so that the host tests can check it.

#include <string>
#include <string_view>
#include <vector>

namespace kavelin::platform {

namespace extended_path_detail {

inline bool IsSeparator(char c) noexcept { return c == '\\' || c == '/'; }

inline bool IsDriveLetter(char c) noexcept { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The names of rest joined by '\', with "." and ".." applied; a separator at
// the end of rest stays.
inline std::string JoinNames(std::string_view rest) {
  std::vector<std::string_view> names;
  std::size_t at = 0;
  while (at < rest.size()) {
    std::size_t end = at;
    while (end < rest.size() && !IsSeparator(rest[end])) ++end;
    const std::string_view name = rest.substr(at, end - at);
    if (name == "..") {
      if (!names.empty()) names.pop_back();
    } else if (!name.empty() && name != ".") {
      names.push_back(name);
    }
    at = end + 1;
  }
  std::string joined;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) joined += '\\';
    joined += names[i];
  }
  if (!rest.empty() && IsSeparator(rest.back()) && !joined.empty()) joined += '\\';
  return joined;
}

}  // namespace extended_path_detail

inline constexpr std::string_view kExtendedPrefix = "\\\\?\\";
inline constexpr std::string_view kExtendedUncPrefix = "\\\\?\\UNC\\";

// The "\\?\" form of an absolute drive or UNC path; any other path unchanged.
[[nodiscard]] inline std::string ExtendedLengthPath(std::string_view path) {
  using namespace extended_path_detail;
  std::string extended;
  if (path.size() >= 3 && IsDriveLetter(path[0]) && path[1] == ':' && IsSeparator(path[2])) {
    extended.append(kExtendedPrefix).append(path.substr(0, 2)).append(1, '\\').append(JoinNames(path.substr(3)));
    return extended;
  }
  const bool uncStart = path.size() > 2 && IsSeparator(path[0]) && IsSeparator(path[1]) && !IsSeparator(path[2]);
  // "\\?\" and "\\.\" are the system's own forms, not servers.
  const bool deviceForm = path.size() >= 4 && (path[2] == '?' || path[2] == '.') && IsSeparator(path[3]);
  if (!uncStart || deviceForm) return std::string(path);
  // The server and the share are the root: ".." never climbs above them.
  std::size_t serverEnd = 2;
  while (serverEnd < path.size() && !IsSeparator(path[serverEnd])) ++serverEnd;
  std::size_t shareStart = serverEnd;
  while (shareStart < path.size() && IsSeparator(path[shareStart])) ++shareStart;
  std::size_t shareEnd = shareStart;
  while (shareEnd < path.size() && !IsSeparator(path[shareEnd])) ++shareEnd;
  if (shareStart == shareEnd) return std::string(path);  // no share: nothing to open
  extended.append(kExtendedUncPrefix).append(path.substr(2, serverEnd - 2)).append(1, '\\');
  extended.append(path.substr(shareStart, shareEnd - shareStart));
  if (shareEnd < path.size()) extended.append(1, '\\').append(JoinNames(path.substr(shareEnd + 1)));
  return extended;
}

// A path the system gave back in "\\?\" form for one that ExtendedLengthPath
// changed, in the plain form again; the extended form stays where the
// caller wrote it so itself.
[[nodiscard]] inline std::string PlainPathAgain(std::string_view original, std::string_view answer) {
  std::string plain;
  std::string_view rest = answer;
  if (ExtendedLengthPath(original) != original) {
    if (answer.starts_with(kExtendedUncPrefix)) {
      plain = "\\\\";
      rest.remove_prefix(kExtendedUncPrefix.size());
    } else if (answer.starts_with(kExtendedPrefix)) {
      rest.remove_prefix(kExtendedPrefix.size());
    }
  }
  plain.append(rest);
  return plain;
}

}  // namespace kavelin::platform
