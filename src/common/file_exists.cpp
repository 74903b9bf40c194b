#include "common/file_exists.h"

namespace kavelin {
namespace {

enum class PathKind { Missing, File, Folder };

// A path whose attributes cannot be read (it vanished in between, or access
// is denied) counts as neither a file nor a folder.
PathKind KindOf(platform::FileSystem& files, const std::string& path) noexcept {
  std::uint32_t attributes = 0;
  if (!files.PathExists(path) || !files.GetAttributes(path, attributes)) return PathKind::Missing;
  return (attributes & platform::kAttributeDirectory) != 0 ? PathKind::Folder : PathKind::File;
}

}  // namespace

bool FileExists(platform::FileSystem& files, const std::string& path) noexcept {
  return KindOf(files, path) == PathKind::File;
}

bool FolderExists(platform::FileSystem& files, const std::string& path) noexcept {
  return KindOf(files, path) == PathKind::Folder;
}

}  // namespace kavelin
