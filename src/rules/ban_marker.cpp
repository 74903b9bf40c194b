#include "rules/ban_marker.h"

#include "common/file_exists.h"

namespace kavelin {

std::string BanMarkerPath(const std::string& programPath) { return programPath + ".MANIFEST"; }

namespace {

bool IsLink(platform::FileSystem& files, const std::string& path) noexcept {
  std::uint32_t attributes = 0;
  return files.GetAttributes(path, attributes) && (attributes & platform::kAttributeReparsePoint) != 0;
}

// Whether a folder on the way to path (below the root), or path itself, is a
// link: what is made there lands somewhere else, labelled as Kavelin's own.
bool ThroughLink(platform::FileSystem& files, const std::string& path) {
  for (std::size_t at = path.find('\\', 3); at != std::string::npos; at = path.find('\\', at + 1)) {
    if (IsLink(files, path.substr(0, at))) return true;
  }
  return IsLink(files, path);
}

}  // namespace

bool SetBanMarker(platform::FileSystem& files, const std::string& programPath, BanMarkerAction action) noexcept {
  try {
    const std::string marker = BanMarkerPath(programPath);
    if (action == BanMarkerAction::Place) {
      if (ThroughLink(files, marker)) return false;
      return FolderExists(files, marker) || files.MakeDirectory(marker);
    }
    return FolderExists(files, marker) && files.RemoveEmptyDirectory(marker);
  } catch (...) {
    return false;
  }
}

}  // namespace kavelin
