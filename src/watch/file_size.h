#pragma once
#include <cstdint>
#include <string>

#include "platform/file_system.h"

namespace kavelin {

// The file's length in bytes; -1 when it does not exist, is a folder, cannot
// be measured or is too long for the field that shows it.
[[nodiscard]] std::int32_t FileSizeOf(platform::FileSystem& files, const std::string& path) noexcept;

}  // namespace kavelin
