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

}  // namespace kavelin::platform::win32
