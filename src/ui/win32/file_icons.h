#pragma once
// The icons of program files, as the rule manager, the recent-programs picker
// and the log viewer show them beside each path.
#include <windows.h>

#include <string>
#include <unordered_map>

#include "ui/win32/image_list.h"
#include "ui/win32/window_handles.h"

namespace kavelin::ui::win32 {

// The shell's icon of the file at path, large or small. A path that is no
// existing file, or a file the shell gives no icon for, gets the icon of the
// system's csrss.exe, small when the shell had none; when even that has no
// icon, the system's default application icon. Null only when the system
// cannot make an icon at all.
[[nodiscard]] UniqueIcon GetFileIcon(const std::string& path, bool large) noexcept;

// The file icons of one window, in one image list: each path asks the shell
// once for the life of the cache, so the same program in 500 rows costs one
// look-up and one image.
class FileIconCache {
 public:
  explicit FileIconCache(bool large) noexcept;
  [[nodiscard]] HIMAGELIST Images() const noexcept { return images_.Handle(); }
  // The image of path's icon, from 0; -1 when none could be had.
  int IndexOf(const std::string& path);
  // Forgets every icon and switches to the size asked for. A change of size
  // makes a new image list: give the list view Images() again.
  void Reset(bool large) noexcept;
  // How many distinct paths have been looked up.
  [[nodiscard]] std::size_t Size() const noexcept { return indexes_.size(); }

 private:
  bool large_;
  ImageList images_;
  std::unordered_map<std::string, int> indexes_;
};

}  // namespace kavelin::ui::win32
