/*
 * Wraps one 32-bit, masked image list of square icons. Each call checks the handle first, so a
 * list that failed to be made counts 0 images and refuses additions.
 */
#include "ui/win32/image_list.h"

namespace kavelin::ui::win32 {

namespace {
// Room for 16 icons at first, growing by 64 at a time.
constexpr int kInitialImages = 16;
constexpr int kGrowBy = 64;
}  // namespace

ImageList::ImageList(int size) noexcept
    : size_(size), images_(::ImageList_Create(size, size, ILC_COLOR32 | ILC_MASK, kInitialImages, kGrowBy)) {}

int ImageList::Add(HICON icon) noexcept {
  if (!images_ || icon == nullptr) return -1;
  return ::ImageList_AddIcon(images_.Get(), icon);
}

int ImageList::Count() const noexcept { return images_ ? ::ImageList_GetImageCount(images_.Get()) : 0; }

void ImageList::Clear() noexcept {
  if (images_) ::ImageList_RemoveAll(images_.Get());
}

}  // namespace kavelin::ui::win32
