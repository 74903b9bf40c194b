/*
 * Declares the Win32 ShellFolders, which gives known-folder paths by GUID text and the drive kind
 * of a path.
 */
#pragma once
#include "platform/shell_folders.h"

namespace kavelin::platform::win32 {

class Win32ShellFolders final : public ShellFolders {
 public:
  bool KnownFolderPath(const std::string& guid, std::string& path) noexcept override;
  DriveKind DriveKindOf(const std::string& path) noexcept override;
};

}  // namespace kavelin::platform::win32
