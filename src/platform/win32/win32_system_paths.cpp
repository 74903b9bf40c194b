#include "platform/win32/win32_system_paths.h"

#include <windows.h>

#include <algorithm>
#include <string>

#include "platform/extended_path.h"
#include "platform/win32/wide_text.h"

namespace kavelin::platform::win32 {
namespace {

// Calls an API of the GetWindowsDirectory kind: it returns the length
// written, or the size needed when the buffer is too small, or 0 on failure.
template <typename Call>
bool ReadSizedText(Call call, std::wstring& text) noexcept {
  try {
    std::wstring buffer(MAX_PATH, L'\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
      const UINT length = call(buffer.data(), static_cast<UINT>(buffer.size()));
      if (length == 0) return false;
      if (length < buffer.size()) {
        buffer.resize(length);
        text = std::move(buffer);
        return true;
      }
      buffer.assign(length, L'\0');
    }
    return false;
  } catch (...) {
    return false;
  }
}

template <typename Call>
bool ReadSizedText(Call call, std::string& text) noexcept {
  try {
    std::wstring wide;
    if (!ReadSizedText(call, wide)) return false;
    text = Narrow(wide);
    return true;
  } catch (...) {
    return false;
  }
}

// Wine gives every path that starts with two backslashes back unchanged from
// GetLongPathNameW, the "\\?\" form included. There each name that may be
// short (generated short names hold a '~') is looked up in its folder, as the
// system does; false when the path does not exist.
bool LongNamesOneByOne(const std::wstring& extended, std::wstring& longPath) {
  // The root: "\\?\X:\" or "\\?\UNC\server\share\".
  constexpr std::wstring_view kUnc = L"\\\\?\\UNC\\";
  std::size_t at = extended.find(L'\\', 4);
  if (extended.starts_with(kUnc)) {
    const std::size_t server = extended.find(L'\\', kUnc.size());
    at = server == std::wstring::npos ? server : extended.find(L'\\', server + 1);
  }
  if (at == std::wstring::npos) at = extended.size();
  std::wstring result = extended.substr(0, at);
  while (at < extended.size()) {
    const std::size_t end = std::min(extended.find(L'\\', at + 1), extended.size());
    std::wstring name = extended.substr(at + 1, end - at - 1);
    if (name.find_first_of(L"*?") != std::wstring::npos) return false;
    result += L'\\';
    if (name.find(L'~') != std::wstring::npos) {
      WIN32_FIND_DATAW found{};
      const HANDLE find = FindFirstFileW((result + name).c_str(), &found);
      if (find == INVALID_HANDLE_VALUE) return false;
      FindClose(find);
      name = found.cFileName;
    }
    result += name;
    at = end;
  }
  if (GetFileAttributesW(result.c_str()) == INVALID_FILE_ATTRIBUTES) return false;
  longPath = std::move(result);
  return true;
}

}  // namespace

bool Win32SystemPaths::WindowsDirectory(std::string& path) noexcept {
  return ReadSizedText([](wchar_t* buffer, UINT size) { return GetWindowsDirectoryW(buffer, size); }, path);
}

bool Win32SystemPaths::SystemDirectory(std::string& path) noexcept {
  return ReadSizedText([](wchar_t* buffer, UINT size) { return GetSystemDirectoryW(buffer, size); }, path);
}

bool Win32SystemPaths::LongPathName(const std::string& path, std::string& longPath) noexcept {
  try {
    // Asked of the "\\?\" form, so that a name ending in a dot or a space
    // keeps it; the answer comes in that form and goes back to the plain one.
    std::wstring shortPath;
    if (!WidenPath(path, shortPath)) return false;
    std::wstring answer;
    if (!ReadSizedText(
            [&](wchar_t* buffer, UINT size) {
              return static_cast<UINT>(GetLongPathNameW(shortPath.c_str(), buffer, static_cast<DWORD>(size)));
            },
            answer)) {
      return false;
    }
    if (answer == shortPath && shortPath.starts_with(L"\\\\?\\") && !LongNamesOneByOne(shortPath, answer)) return false;
    longPath = PlainPathAgain(path, Narrow(answer));
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace kavelin::platform::win32
