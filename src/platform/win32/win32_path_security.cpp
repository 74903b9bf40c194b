#include "platform/win32/win32_path_security.h"

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>
#include <shlobj.h>

#include <array>
#include <vector>

#include "platform/win32/known_folder.h"
#include "platform/win32/unique_handle.h"
#include "platform/win32/wide_text.h"

namespace kavelin::platform::win32 {
namespace {

// FOLDERID_ProgramFiles, spelled out so that no GUID library is needed.
constexpr KNOWNFOLDERID kProgramFilesFolder = {
    0x905e63b6, 0xc1bf, 0x494e, {0xb2, 0x9c, 0x65, 0xb7, 0x32, 0xd3, 0xd2, 0x1a}};

// The service that owns the system's own files.
constexpr const wchar_t* kTrustedInstallerSid = L"S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464";

// Memory the security functions allocate with LocalAlloc.
struct LocalMemory {
  void* Pointer = nullptr;
  LocalMemory() = default;
  LocalMemory(const LocalMemory&) = delete;
  LocalMemory& operator=(const LocalMemory&) = delete;
  ~LocalMemory() { ::LocalFree(Pointer); }
};

class Trustees {
 public:
  Trustees() {
    Known(WinBuiltinAdministratorsSid, 0);
    Known(WinLocalSystemSid, 1);
    Known(WinCreatorOwnerSid, 2);
    if (::ConvertStringSidToSidW(kTrustedInstallerSid, &installer_.Pointer) == FALSE) installer_.Pointer = nullptr;
  }
  [[nodiscard]] Trustee Of(PSID sid) const noexcept {
    if (sid == nullptr || ::IsValidSid(sid) == FALSE) return Trustee::Other;
    if (Equal(sid, 0)) return Trustee::Administrators;
    if (Equal(sid, 1)) return Trustee::System;
    if (Equal(sid, 2)) return Trustee::CreatorOwner;
    if (installer_.Pointer != nullptr && ::EqualSid(sid, installer_.Pointer) != FALSE) return Trustee::TrustedInstaller;
    return Trustee::Other;
  }

 private:
  void Known(WELL_KNOWN_SID_TYPE type, std::size_t slot) noexcept {
    DWORD size = SECURITY_MAX_SID_SIZE;
    made_[slot] = ::CreateWellKnownSid(type, nullptr, sids_[slot].data(), &size) != FALSE;
  }
  [[nodiscard]] bool Equal(PSID sid, std::size_t slot) const noexcept {
    return made_[slot] && ::EqualSid(sid, const_cast<BYTE*>(sids_[slot].data())) != FALSE;
  }
  std::array<std::array<BYTE, SECURITY_MAX_SID_SIZE>, 3> sids_{};
  std::array<bool, 3> made_{};
  LocalMemory installer_;
};

// The owner and allowed entries of an open file or folder.
bool ReadObject(HANDLE handle, const Trustees& trustees, ObjectSecurity& object) {
  PSID owner = nullptr;
  PACL dacl = nullptr;
  LocalMemory descriptor;
  if (::GetSecurityInfo(handle, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner, nullptr,
                        &dacl, nullptr, &descriptor.Pointer) != ERROR_SUCCESS) {
    return false;
  }
  object.Owner = trustees.Of(owner);
  object.NullDacl = dacl == nullptr;
  if (dacl == nullptr) return true;
  for (DWORD i = 0; i < dacl->AceCount; ++i) {
    void* entry = nullptr;
    if (::GetAce(dacl, i, &entry) == FALSE) return false;
    const auto* header = static_cast<const ACE_HEADER*>(entry);
    const bool inheritOnly = (header->AceFlags & INHERIT_ONLY_ACE) != 0;
    switch (header->AceType) {
      case ACCESS_ALLOWED_ACE_TYPE:
      case ACCESS_ALLOWED_CALLBACK_ACE_TYPE: {
        // The two share their layout up to the SID.
        const auto* allowed = static_cast<const ACCESS_ALLOWED_ACE*>(entry);
        PSID sid = const_cast<DWORD*>(&allowed->SidStart);
        object.Allowed.push_back({trustees.Of(sid), allowed->Mask, inheritOnly});
        break;
      }
      case ACCESS_ALLOWED_OBJECT_ACE_TYPE:
      case ACCESS_ALLOWED_CALLBACK_OBJECT_ACE_TYPE: {
        // Where its SID lies depends on its flags; it is taken for what it
        // could be at worst: anyone, with its rights.
        const auto* allowed = static_cast<const ACCESS_ALLOWED_OBJECT_ACE*>(entry);
        object.Allowed.push_back({Trustee::Other, allowed->Mask, inheritOnly});
        break;
      }
      default: break;  // deny entries take away; audit and label entries give nothing
    }
  }
  return true;
}

UniqueFileHandle OpenForSecurity(const std::wstring& path) noexcept {
  return UniqueFileHandle(::CreateFileW(path.c_str(), READ_CONTROL,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                        FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

}  // namespace

bool Win32PathSecurityReader::Read(const std::string& path, PathSecurity& facts) noexcept {
  try {
    std::wstring wide;
    if (!WidenPath(path, wide)) return false;
    const UniqueFileHandle file = OpenForSecurity(wide);
    if (!file) return false;
    // The path as it really lies: a junction or link on the way is resolved,
    // and it is the real folders above the file that are judged.
    std::wstring real(MAX_PATH, L'\0');
    for (;;) {
      const DWORD length = ::GetFinalPathNameByHandleW(file.Get(), real.data(), static_cast<DWORD>(real.size()),
                                                       FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
      if (length == 0) return false;
      if (length < real.size()) {
        real.resize(length);
        break;
      }
      real.resize(length + 1);
    }
    PathSecurity read;
    static constexpr std::wstring_view kUncPrefix = L"\\\\?\\UNC\\";
    static constexpr std::wstring_view kDosPrefix = L"\\\\?\\";
    if (real.starts_with(kUncPrefix) || !real.starts_with(kDosPrefix) || real.size() < kDosPrefix.size() + 3) {
      read.OnShare = real.starts_with(kUncPrefix);
      if (!read.OnShare) return false;
      facts = std::move(read);
      return true;
    }
    // A mapped network drive reads like a local one.
    const wchar_t root[] = {real[kDosPrefix.size()], L':', L'\\', L'\0'};
    if (::GetDriveTypeW(root) == DRIVE_REMOTE) {
      read.OnShare = true;
      facts = std::move(read);
      return true;
    }
    const Trustees trustees;
    ObjectSecurity object;
    if (!ReadObject(file.Get(), trustees, object)) return false;
    read.Chain.push_back(std::move(object));
    // Up to "\\?\C:\", the drive's root.
    const std::size_t rootLength = kDosPrefix.size() + 3;
    std::wstring folder = real;
    while (folder.size() > rootLength) {
      const std::size_t slash = folder.find_last_of(L'\\');
      if (slash == std::wstring::npos || slash < rootLength - 1) return false;
      folder.resize(slash < rootLength ? rootLength : slash);
      const UniqueFileHandle handle = OpenForSecurity(folder);
      if (!handle) return false;
      ObjectSecurity above;
      if (!ReadObject(handle.Get(), trustees, above)) return false;
      read.Chain.push_back(std::move(above));
    }
    facts = std::move(read);
    return true;
  } catch (...) {
    return false;
  }
}

bool Win32InstallFolder::ProgramsFolder(std::string& path) noexcept {
  return KnownFolder(kProgramFilesFolder, 0, path);
}

bool Win32InstallFolder::MakeAdminOnlyFolder(const std::string& path) noexcept {
  try {
    std::wstring wide;
    if (!WidenPath(path, wide)) return false;
    if (::CreateDirectoryW(wide.c_str(), nullptr) == FALSE && ::GetLastError() != ERROR_ALREADY_EXISTS) return false;
    // Owner Administrators; a protected DACL: full control to SYSTEM and
    // Administrators, read and run to every user, passed on to files and folders inside.
    LocalMemory descriptor;
    if (::ConvertStringSecurityDescriptorToSecurityDescriptorW(
            L"O:BAD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1200a9;;;BU)", SDDL_REVISION_1, &descriptor.Pointer,
            nullptr) == FALSE) {
      return false;
    }
    PSID owner = nullptr;
    PACL dacl = nullptr;
    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    if (::GetSecurityDescriptorOwner(descriptor.Pointer, &owner, &defaulted) == FALSE ||
        ::GetSecurityDescriptorDacl(descriptor.Pointer, &present, &dacl, &defaulted) == FALSE) {
      return false;
    }
    return ::SetNamedSecurityInfoW(
               wide.data(), SE_FILE_OBJECT,
               OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, owner,
               nullptr, dacl, nullptr) == ERROR_SUCCESS;
  } catch (...) {
    return false;
  }
}

bool Win32InstallFolder::Exists(const std::string& path) noexcept {
  std::wstring wide;
  return WidenPath(path, wide) && ::GetFileAttributesW(wide.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool Win32InstallFolder::CopyReplacing(const std::string& from, const std::string& to) noexcept {
  try {
    std::wstring source;
    std::wstring target;
    if (!WidenPath(from, source) || !WidenPath(to, target)) return false;
    // A read-only file there (rules and log are kept so between writes)
    // would refuse to be replaced.
    const DWORD attributes = ::GetFileAttributesW(target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
      (void)::SetFileAttributesW(target.c_str(), attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
    }
    return ::CopyFileW(source.c_str(), target.c_str(), FALSE) != FALSE;
  } catch (...) {
    return false;
  }
}

}  // namespace kavelin::platform::win32
