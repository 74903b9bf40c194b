#pragma once
// Known folders and drive kinds of host tests: what the test sets up.

#include <cctype>
#include <map>
#include <string>

#include "platform/shell_folders.h"

namespace kavelin::platform::fake {

class FakeShellFolders final : public ShellFolders {
 public:
  bool KnownFolderPath(const std::string& guid, std::string& path) noexcept override {
    const auto found = Folders.find(guid);
    if (found == Folders.end()) return false;
    path = found->second;
    return true;
  }
  DriveKind DriveKindOf(const std::string& path) noexcept override {
    if (path.size() < 2 || path[1] != ':') return DriveKind::NoRoot;
    const auto found = Drives.find(static_cast<char>(std::toupper(static_cast<unsigned char>(path[0]))));
    return found == Drives.end() ? DriveKind::Fixed : found->second;
  }

  std::map<std::string, std::string> Folders;  // by GUID in braces, as written
  std::map<char, DriveKind> Drives;            // by upper-case letter; others are fixed disks
};

}  // namespace kavelin::platform::fake
