/*
 * On Windows, each ScratchFiles gets its own folder under the temporary path, named by process id
 * and a running count. The constructor first removes any folder left under that name and then
 * creates it empty. The destructor deletes it with everything in it.
 */
#include <windows.h>

#include <span>
#include <stdexcept>

#include "platform/win32/wide_text.h"
#include "platform/win32/win32_file_system.h"
#include "support/scratch_files.h"

namespace kavelin::test {
namespace {

// Deletes a folder and everything in it, read-only files included. folder is
// in the "\\?\" form, so that names ending in a dot or a space go too.
void RemoveTree(const std::wstring& folder) {
  WIN32_FIND_DATAW entry{};
  HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &entry);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = entry.cFileName;
      if (name == L"." || name == L"..") continue;
      const std::wstring path = folder + L"\\" + name;
      // Lifts read-only and other attributes first, or deleting a read-only file would fail.
      SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
      if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(path);
      } else {
        DeleteFileW(path.c_str());
      }
    } while (FindNextFileW(find, &entry));
    FindClose(find);
  }
  // Only possible once the entries are gone, so it follows the loop.
  RemoveDirectoryW(folder.c_str());
}

}  // namespace

ScratchFiles::ScratchFiles() {
  wchar_t temp[MAX_PATH + 1] = {};
  GetTempPathW(MAX_PATH, temp);
  // Static, so every ScratchFiles made in one process gets a new name.
  static unsigned counter = 0;
  const std::wstring folder = std::wstring(temp) + L"kavelin-test-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                              std::to_wstring(++counter);
  folder_ = platform::win32::Narrow(folder);
  // A folder with this name may remain from an earlier process with the same id.
  RemoveTree(L"\\\\?\\" + folder);
  if (!CreateDirectoryW(folder.c_str(), nullptr)) throw std::runtime_error("cannot create the scratch folder");
  files_ = std::make_unique<platform::win32::Win32FileSystem>();
}

ScratchFiles::~ScratchFiles() {
  std::wstring exact;
  // Goes through the long-path form, as RemoveTree expects.
  if (platform::win32::WidenPath(folder_, exact)) RemoveTree(exact);
}

#include "support/scratch_files_common.inc"

}  // namespace kavelin::test
