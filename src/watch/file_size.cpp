/*
 * Gives a file's length in bytes for a 32-bit field, with -1 for every case where no length can be
 * shown.
 */
#include "watch/file_size.h"

#include <limits>

#include "common/file_exists.h"

namespace kavelin {

std::int32_t FileSizeOf(platform::FileSystem& files, const std::string& path) noexcept {
  if (!FileExists(files, path)) return -1;
  const auto file = files.Open(path, platform::FileAccess::Read, platform::FileCreation::OpenExisting);
  std::uint64_t size = 0;
  // A file of 3 GB exceeds 2147483647, so it gives -1 rather than a wrapped negative size.
  if (!file || !file->Size(size) || size > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
    return -1;
  }
  return static_cast<std::int32_t>(size);
}

}  // namespace kavelin
