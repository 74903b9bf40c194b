#pragma once
// The one form every image path takes inside Kavelin: what the rules, the
// hashes, the log and the prompt see.

#include <string>

#include "platform/system_paths.h"

namespace kavelin {

// Strips the NT prefixes "\??\" and "\\?\" (everywhere, as exact text), turns
// a leading "\SystemRoot\" (any case) into the Windows directory, makes the
// first character upper case and returns the long form. Device paths
// ("\Device\HarddiskVolume1\...") are not converted.
[[nodiscard]] std::string NormalizeImagePath(platform::SystemPaths& paths, std::string path);
// The long form of the path when the system gives one, else the path unchanged.
[[nodiscard]] std::string ToLongPath(platform::SystemPaths& paths, const std::string& path);
// The Windows directory as the system gives it; empty when it cannot be had.
[[nodiscard]] std::string GetWindowsDir(platform::SystemPaths& paths);
// The system directory; empty when it cannot be had.
[[nodiscard]] std::string GetSystemDir(platform::SystemPaths& paths);

}  // namespace kavelin
