#include "rules/ban_marker.h"

#include "common/file_exists.h"

namespace kavelin {

std::string BanMarkerPath(const std::string& programPath) { return programPath + ".MANIFEST"; }

bool SetBanMarker(platform::FileSystem& files, const std::string& programPath, BanMarkerAction action) noexcept {
  try {
    const std::string marker = BanMarkerPath(programPath);
    if (action == BanMarkerAction::Place) return FolderExists(files, marker) || files.MakeDirectory(marker);
    return FolderExists(files, marker) && files.RemoveEmptyDirectory(marker);
  } catch (...) {
    return false;
  }
}

}  // namespace kavelin
