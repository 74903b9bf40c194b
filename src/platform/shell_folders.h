#pragma once
// The shell's folders and drives, as the recent-programs picker needs them to
// turn the shell's records of started programs back into paths.

#include <cstdint>
#include <string>

namespace kavelin::platform {

// What GetDriveType tells of the drive a path lies on.
enum class DriveKind : std::uint8_t { Unknown, NoRoot, Removable, Fixed, Remote, CdRom, RamDisk };

class ShellFolders {
 public:
  virtual ~ShellFolders() = default;
  // The path of a known folder named by its GUID in braces
  // ("{6D809377-6AF0-444B-8957-A3773F02200E}" -> "C:\\Program Files").
  // False for a GUID that names no folder here; path is untouched then.
  [[nodiscard]] virtual bool KnownFolderPath(const std::string& guid, std::string& path) noexcept = 0;
  // The kind of drive of a path that starts with a drive letter and colon.
  [[nodiscard]] virtual DriveKind DriveKindOf(const std::string& path) noexcept = 0;
};

}  // namespace kavelin::platform
