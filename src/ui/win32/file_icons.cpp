#include "ui/win32/file_icons.h"

#include <shellapi.h>

#include <algorithm>

#include "common/diagnostics.h"
#include "platform/win32/wide_text.h"

namespace kavelin::ui::win32 {

using platform::win32::Widen;

namespace {

bool IsExistingFile(const std::wstring& path) noexcept {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::wstring FallbackPath() {
  wchar_t system[MAX_PATH + 1] = {};
  const UINT length = ::GetSystemDirectoryW(system, MAX_PATH);
  if (length == 0 || length > MAX_PATH) return {};
  return std::wstring(system, length) + L"\\csrss.exe";
}

UniqueIcon ShellIcon(const std::wstring& path, bool large) noexcept {
  if (path.empty()) return {};
  SHFILEINFOW info{};
  const UINT flags = SHGFI_ICON | (large ? SHGFI_LARGEICON : SHGFI_SMALLICON);
  if (::SHGetFileInfoW(path.c_str(), 0, &info, sizeof(info), flags) == 0) return {};
  return UniqueIcon(info.hIcon);
}

int IconSize(bool large) noexcept { return ::GetSystemMetrics(large ? SM_CXICON : SM_CXSMICON); }

}  // namespace

UniqueIcon GetFileIcon(const std::string& path, bool large) noexcept {
  try {
    const std::wstring fallback = FallbackPath();
    std::wstring wide = Widen(path);
    if (!IsExistingFile(wide)) wide = fallback;
    if (UniqueIcon icon = ShellIcon(wide, large)) return icon;
    if (UniqueIcon icon = ShellIcon(fallback, false)) return icon;
  } catch (...) {
    // A list row asking for its icon has no one to tell: it gets the
    // system's application icon below.
    diagnostics::Note({.Source = "ui", .What = "no memory to find a file's icon", .Path = path});
  }
  // The system's application icon, at the size asked: LoadIcon gives the
  // large one, which an image list of small icons shows cropped to a strip.
  // (Wine has no csrss.exe, so every "(n/a)" ends here.) The shared icon is
  // never destroyed: hand out a copy that may be.
  const int size = IconSize(large);
  return UniqueIcon(
      ::CopyIcon(static_cast<HICON>(::LoadImageW(nullptr, IDI_APPLICATION, IMAGE_ICON, size, size, LR_SHARED))));
}

FileIconCache::FileIconCache(bool large) noexcept : large_(large), images_(IconSize(large)) {}

int FileIconCache::IndexOf(const std::string& path) {
  // Windows paths: one icon whatever the case of the letters.
  std::string key = path;
  std::transform(key.begin(), key.end(), key.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  if (const auto found = indexes_.find(key); found != indexes_.end()) return found->second;
  const UniqueIcon icon = GetFileIcon(path, large_);
  const int index = images_.Add(icon.Get());
  indexes_.emplace(std::move(key), index);
  return index;
}

void FileIconCache::Reset(bool large) noexcept {
  indexes_.clear();
  if (large == large_) {
    images_.Clear();
    return;
  }
  large_ = large;
  images_ = ImageList(IconSize(large));
}

}  // namespace kavelin::ui::win32
