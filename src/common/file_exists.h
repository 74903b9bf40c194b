#pragma once
#include <string>

#include "platform/file_system.h"

namespace kavelin {

// True for an existing file, false for a folder or a missing path.
[[nodiscard]] bool FileExists(platform::FileSystem& files, const std::string& path) noexcept;

// True for an existing folder.
[[nodiscard]] bool FolderExists(platform::FileSystem& files, const std::string& path) noexcept;

}  // namespace kavelin
