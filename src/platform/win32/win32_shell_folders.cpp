/*
 * Answers two shell questions: the path of a known folder whose GUID is given as text, and what
 * kind of drive a path's letter names. Both methods report failure through their result rather
 * than by throwing.
 */
#include "platform/win32/win32_shell_folders.h"

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include "platform/win32/known_folder.h"
#include "platform/win32/wide_text.h"

namespace kavelin::platform::win32 {

bool Win32ShellFolders::KnownFolderPath(const std::string& guid, std::string& path) noexcept {
  try {
    std::wstring text = Widen(guid);
    KNOWNFOLDERID id{};
    // Text that CLSIDFromString cannot parse gives false before any folder is looked up.
    if (FAILED(::CLSIDFromString(text.c_str(), &id))) return false;
    // KF_FLAG_DONT_VERIFY gives the path even when the folder does not exist on disk.
    return KnownFolder(id, KF_FLAG_DONT_VERIFY, path);
  } catch (...) {
    return false;
  }
}

DriveKind Win32ShellFolders::DriveKindOf(const std::string& path) noexcept {
  // Only a path starting with a letter and a colon, such as "C:\x", is asked about, so
  // "\\server\share" or "x" gives NoRoot.
  if (path.size() < 2 || path[1] != ':') return DriveKind::NoRoot;
  // The byte goes through unsigned char so a high byte is not sign-extended, and GetDriveTypeW
  // needs the trailing backslash, as in "C:\".
  const wchar_t root[] = {static_cast<wchar_t>(static_cast<unsigned char>(path[0])), L':', L'\\', L'\0'};
  switch (::GetDriveTypeW(root)) {
    case DRIVE_NO_ROOT_DIR: return DriveKind::NoRoot;
    case DRIVE_REMOVABLE: return DriveKind::Removable;
    case DRIVE_FIXED: return DriveKind::Fixed;
    case DRIVE_REMOTE: return DriveKind::Remote;
    case DRIVE_CDROM: return DriveKind::CdRom;
    case DRIVE_RAMDISK: return DriveKind::RamDisk;
    default: return DriveKind::Unknown;
  }
}

}  // namespace kavelin::platform::win32
