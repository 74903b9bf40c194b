#include "watch/image_path.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "common/text.h"

namespace kavelin {
namespace {

void RemoveAll(std::string& text, std::string_view part) {
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at)) {
    text.erase(at, part.size());
  }
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
           return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
         });
}

}  // namespace

std::string NormalizeImagePath(platform::SystemPaths& paths, std::string path) {
  // A share in NT form names its server after "UNC": removing the prefix alone
  // would leave a relative path, which names a file below whatever folder
  // Kavelin is in, not the one that runs.
  for (const std::string_view unc : {std::string_view("\\\\?\\UNC\\"), std::string_view("\\??\\UNC\\")}) {
    if (StartsWithNoCase(path, unc)) path.replace(0, unc.size(), "\\\\");
  }
  RemoveAll(path, "\\??\\");
  RemoveAll(path, "\\\\?\\");
  // "\SystemRoot" is replaced and the backslash after it kept; a path that is
  // only those eleven characters is not a path below it.
  constexpr std::string_view kSystemRoot = "\\SYSTEMROOT\\";
  if (StartsWithNoCase(path, kSystemRoot)) path.replace(0, kSystemRoot.size() - 1, GetWindowsDir(paths));
  if (!path.empty()) path[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(path[0])));
  return ToLongPath(paths, path);
}

std::string ToLongPath(platform::SystemPaths& paths, const std::string& path) {
  std::string longPath;
  if (!paths.LongPathName(path, longPath)) return path;
  longPath = CutAtNul(longPath);
  return longPath.empty() ? path : longPath;
}

std::string GetWindowsDir(platform::SystemPaths& paths) {
  std::string directory;
  if (!paths.WindowsDirectory(directory)) return {};
  return CutAtNul(directory);
}

std::string GetSystemDir(platform::SystemPaths& paths) {
  std::string directory;
  if (!paths.SystemDirectory(directory)) return {};
  return CutAtNul(directory);
}

}  // namespace kavelin
