#pragma once
// An image list of icons of one size, for a list view's item icons. Owned:
// destroyed with the object (list views made by the window layer share their
// image lists rather than own them).
#include <windows.h>
#include <commctrl.h>

#include "ui/win32/window_handles.h"

namespace kavelin::ui::win32 {

class ImageList {
 public:
  // Icons of size x size pixels.
  explicit ImageList(int size) noexcept;
  [[nodiscard]] HIMAGELIST Handle() const noexcept { return images_.Get(); }
  [[nodiscard]] int Size() const noexcept { return size_; }
  // Appends a copy of the icon; its position from 0, or -1 when it could not be added.
  int Add(HICON icon) noexcept;
  [[nodiscard]] int Count() const noexcept;
  void Clear() noexcept;

 private:
  int size_;
  UniqueImageList images_;
};

}  // namespace kavelin::ui::win32
