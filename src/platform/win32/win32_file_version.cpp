// The version resource through the Windows version API (wide forms).
#include <windows.h>

#include <algorithm>

#include "platform/file_version.h"
#include "platform/win32/wide_text.h"

namespace kavelin::platform {
namespace {

// VerQueryValueW answers with a pointer into data; one that is not inside it
// (a damaged resource) is not followed.
bool Inside(std::span<const std::byte> data, const void* pointer, std::size_t bytes) noexcept {
  const auto* begin = data.data();
  const auto* at = static_cast<const std::byte*>(pointer);
  if (at < begin || at > begin + data.size()) return false;
  return bytes <= static_cast<std::size_t>(begin + data.size() - at);
}

class Win32FileVersionInfo final : public FileVersionInfo {
 public:
  bool Load(const std::string& path, std::vector<std::byte>& data) noexcept override {
    try {
      // The exact name, as every file of the system is opened (see WidenPath).
      std::wstring widePath;
      if (!win32::WidenPath(path, widePath)) return false;
      DWORD ignored = 0;
      const DWORD size = GetFileVersionInfoSizeW(widePath.c_str(), &ignored);
      if (size == 0) return false;
      std::vector<std::byte> buffer(size);
      if (!GetFileVersionInfoW(widePath.c_str(), 0, size, buffer.data())) return false;
      data = std::move(buffer);
      return true;
    } catch (...) {
      return false;
    }
  }

  bool QueryTranslations(std::span<const std::byte> data,
                         std::vector<VersionTranslation>& translations) noexcept override {
    try {
      void* value = nullptr;
      UINT bytes = 0;
      if (!VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation", &value, &bytes)) return false;
      if (value == nullptr || !Inside(data, value, bytes)) return false;
      translations = DecodeVersionTranslations(std::span(static_cast<const std::byte*>(value), bytes));
      return true;
    } catch (...) {
      return false;
    }
  }

  bool QueryString(std::span<const std::byte> data, const std::string& subBlock, std::string& value) noexcept override {
    try {
      void* text = nullptr;
      UINT characters = 0;
      if (!VerQueryValueW(data.data(), win32::Widen(subBlock).c_str(), &text, &characters)) return false;
      if (text == nullptr || !Inside(data, text, 0)) return false;
      // Up to the first NUL, but never past the end of the data.
      const auto* begin = static_cast<const wchar_t*>(text);
      const std::size_t room =
          static_cast<std::size_t>(data.data() + data.size() - static_cast<const std::byte*>(text)) / sizeof(wchar_t);
      const auto* end = std::find(begin, begin + room, L'\0');
      value = win32::Narrow(std::wstring_view(begin, static_cast<std::size_t>(end - begin)));
      return true;
    } catch (...) {
      return false;
    }
  }
};

}  // namespace

std::unique_ptr<FileVersionInfo> NewFileVersionInfo(FileSystem&) { return std::make_unique<Win32FileVersionInfo>(); }

}  // namespace kavelin::platform
