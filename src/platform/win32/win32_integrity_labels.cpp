#include "platform/win32/win32_integrity_labels.h"

#include <windows.h>
#include <aclapi.h>

#include "platform/win32/high_label.h"
#include "platform/win32/unique_handle.h"
#include "platform/win32/wide_text.h"

namespace kavelin::platform::win32 {

namespace {

IntegrityLevel LevelOf(DWORD rid) noexcept {
  if (rid >= SECURITY_MANDATORY_SYSTEM_RID) return IntegrityLevel::System;
  if (rid >= SECURITY_MANDATORY_HIGH_RID) return IntegrityLevel::High;
  if (rid >= SECURITY_MANDATORY_MEDIUM_RID) return IntegrityLevel::Medium;
  if (rid >= SECURITY_MANDATORY_LOW_RID) return IntegrityLevel::Low;
  return IntegrityLevel::Untrusted;
}

class LocalMemory {
 public:
  LocalMemory() noexcept = default;
  ~LocalMemory() {
    if (memory_ != nullptr) ::LocalFree(memory_);
  }
  LocalMemory(const LocalMemory&) = delete;
  LocalMemory& operator=(const LocalMemory&) = delete;
  PSECURITY_DESCRIPTOR* Put() noexcept { return &memory_; }

 private:
  PSECURITY_DESCRIPTOR memory_ = nullptr;
};

// The label is read with READ_CONTROL and written with WRITE_OWNER through a
// handle: by name, some systems ask for the right to the whole audit list.
UniqueFileHandle OpenForLabel(const std::string& path, DWORD access) noexcept {
  std::wstring wide;
  if (!WidenPath(path, wide)) return {};
  return UniqueFileHandle(::CreateFileW(wide.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

// Whether sid is the owner a file this process creates in folder gets: the
// Administrators group for an elevated administrator as Windows keeps it by
// default; the creator where a policy says so, or where the file system keeps
// no owners of its own (Wine gives every file the user). Files Kavelin made
// itself then still count as its own. Found by making a file there, which is
// gone again when its handle closes.
bool IsCreatedFilesOwner(const std::string& folder, PSID sid) noexcept {
  std::wstring probe;
  if (!WidenPath(folder + "\\~Kavelin-" + std::to_string(::GetCurrentProcessId()) + ".owner", probe)) return false;
  const UniqueFileHandle file(::CreateFileW(probe.c_str(), READ_CONTROL | DELETE, 0, nullptr, CREATE_NEW,
                                            FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
  if (!file) return false;
  PSID owner = nullptr;
  LocalMemory descriptor;
  return ::GetSecurityInfo(file.Get(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr,
                           descriptor.Put()) == ERROR_SUCCESS &&
         owner != nullptr && ::EqualSid(owner, sid) != FALSE;
}

}  // namespace

bool Win32IntegrityLabels::Read(const std::string& path, FileLabel& label) noexcept {
  const UniqueFileHandle file = OpenForLabel(path, READ_CONTROL);
  if (!file) return false;
  PACL sacl = nullptr;
  LocalMemory descriptor;
  if (::GetSecurityInfo(file.Get(), SE_FILE_OBJECT, LABEL_SECURITY_INFORMATION, nullptr, nullptr, nullptr, &sacl,
                        descriptor.Put()) != ERROR_SUCCESS) {
    return false;
  }
  FileLabel found;  // no label: Medium, no write up
  if (sacl != nullptr) {
    for (DWORD i = 0; i < sacl->AceCount; ++i) {
      void* ace = nullptr;
      if (!::GetAce(sacl, i, &ace)) return false;
      const auto* header = static_cast<const ACE_HEADER*>(ace);
      if (header->AceType != SYSTEM_MANDATORY_LABEL_ACE_TYPE) continue;
      const auto* mandatory = static_cast<const SYSTEM_MANDATORY_LABEL_ACE*>(ace);
      const auto sid = const_cast<PSID>(static_cast<const void*>(&mandatory->SidStart));
      const UCHAR count = *::GetSidSubAuthorityCount(sid);
      if (count == 0) return false;
      found.Level = LevelOf(*::GetSidSubAuthority(sid, count - 1U));
      found.NoWriteUp = (mandatory->Mask & SYSTEM_MANDATORY_LABEL_NO_WRITE_UP) != 0;
      break;
    }
  }
  label = found;
  return true;
}

bool Win32IntegrityLabels::RaiseToHigh(const std::string& path) noexcept {
  const HighLabel high;
  const PACL sacl = high.Sacl();
  if (sacl == nullptr) return false;
  const UniqueFileHandle file = OpenForLabel(path, READ_CONTROL | WRITE_OWNER);
  if (!file) return false;
  return ::SetSecurityInfo(file.Get(), SE_FILE_OBJECT, LABEL_SECURITY_INFORMATION, nullptr, nullptr, nullptr, sacl) ==
         ERROR_SUCCESS;
}

bool Win32IntegrityLabels::ReadStanding(const std::string& path, FileStanding& standing) noexcept {
  std::wstring wide;
  if (!WidenPath(path, wide)) return false;
  // The name itself: a link is opened, not followed.
  const UniqueFileHandle file(::CreateFileW(
      wide.c_str(), READ_CONTROL | FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!file) return false;
  BY_HANDLE_FILE_INFORMATION information{};
  if (!::GetFileInformationByHandle(file.Get(), &information)) return false;
  PSID owner = nullptr;
  LocalMemory descriptor;
  if (::GetSecurityInfo(file.Get(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr,
                        descriptor.Put()) != ERROR_SUCCESS ||
      owner == nullptr) {
    return false;
  }
  standing.ReparsePoint = (information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  standing.OwnedByAdministrators =
      ::IsWellKnownSid(owner, WinBuiltinAdministratorsSid) || ::IsWellKnownSid(owner, WinLocalSystemSid);
  if (!standing.OwnedByAdministrators && !standing.ReparsePoint) {
    const std::size_t slash = path.find_last_of('\\');
    standing.OwnedByAdministrators = slash != std::string::npos && IsCreatedFilesOwner(path.substr(0, slash), owner);
  }
  return true;
}

bool Win32IntegrityLabels::Rename(const std::string& path, const std::string& newPath) noexcept {
  std::wstring from;
  std::wstring to;
  if (!WidenPath(path, from) || !WidenPath(newPath, to)) return false;
  // Without MOVEFILE_REPLACE_EXISTING nothing at newPath is replaced; a link
  // is renamed as itself.
  return ::MoveFileExW(from.c_str(), to.c_str(), 0) != FALSE;
}

}  // namespace kavelin::platform::win32
