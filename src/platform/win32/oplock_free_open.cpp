/*
 * Opens "\\?\" paths with NtCreateFile and FILE_COMPLETE_IF_OPLOCKED, so a pending oplock break
 * comes back as a status instead of a wait. The loop closes such an open and tries again after a
 * pause. Errors are turned into the thread's last error, as CreateFileW's callers expect.
 */
#include "platform/win32/oplock_free_open.h"

#include <winternl.h>

#include <string_view>

namespace kavelin::platform::win32 {
namespace {

// The open is done, but an oplock's holder has yet to acknowledge its break.
constexpr NTSTATUS kOplockBreakInProgress = 0x00000108;
constexpr ULONG kOpenReparsePoint = 0x00200000;  // FILE_OPEN_REPARSE_POINT
constexpr ULONG kSynchronousIo = 0x00000020;     // FILE_SYNCHRONOUS_IO_NONALERT
constexpr ULONG kOpen = 0x00000001;              // FILE_OPEN
constexpr int kOplockTries = 5;
constexpr DWORD kOplockPauseMs = 10;

DWORD CreationOf(FileCreation creation) noexcept {
  switch (creation) {
    case FileCreation::OpenExisting: return OPEN_EXISTING;
    case FileCreation::OpenAlways: return OPEN_ALWAYS;
    case FileCreation::CreateAlways: return CREATE_ALWAYS;
  }
  // Reached only for a value outside the enum; it opens without creating.
  return OPEN_EXISTING;
}

}  // namespace

UniqueFileHandle OpenFileWithoutWaitingOnOplocks(const std::wstring& path, DWORD access, DWORD share,
                                                 SECURITY_ATTRIBUTES* security, FileCreation creation,
                                                 bool openReparsePoint) noexcept {
  constexpr std::wstring_view kExtended = L"\\\\?\\";
  // A bare "\\?\" and names too long for a UNICODE_STRING go to CreateFileW. The native name has
  // the same length, and 32,767 characters make 65,534 bytes, the most an even USHORT length can
  // hold.
  if (path.size() <= kExtended.size() || path.compare(0, kExtended.size(), kExtended) != 0 ||
      (path.size() - kExtended.size() + 4) * sizeof(wchar_t) > 0xFFFE) {
    return UniqueFileHandle(::CreateFileW(path.c_str(), access, share, security, CreationOf(creation),
                                          FILE_ATTRIBUTE_NORMAL | (openReparsePoint ? FILE_FLAG_OPEN_REPARSE_POINT : 0),
                                          nullptr));
  }
  try {
    // "\\?\" hands the rest to the system's namespace as it stands, which is
    // what "\??\" names for the native call.
    std::wstring native = L"\\??\\" + path.substr(kExtended.size());
    UNICODE_STRING name{};
    name.Buffer = native.data();
    name.Length = static_cast<USHORT>(native.size() * sizeof(wchar_t));
    name.MaximumLength = name.Length;
    OBJECT_ATTRIBUTES attributes{};
    InitializeObjectAttributes(&attributes, &name, OBJ_CASE_INSENSITIVE, nullptr,
                               security != nullptr ? security->lpSecurityDescriptor : nullptr);
    const ULONG disposition = creation == FileCreation::OpenExisting ? kOpen : FILE_OPEN_IF;
    const ULONG options = FILE_NON_DIRECTORY_FILE | kSynchronousIo | FILE_COMPLETE_IF_OPLOCKED |
                          (openReparsePoint ? kOpenReparsePoint : 0);
    for (int attempt = 1;; ++attempt) {
      HANDLE opened = nullptr;
      IO_STATUS_BLOCK io{};
      // SYNCHRONIZE is required for synchronous I/O, and FILE_READ_ATTRIBUTES matches what
      // CreateFileW adds to every open.
      const NTSTATUS status = ::NtCreateFile(&opened, access | SYNCHRONIZE | FILE_READ_ATTRIBUTES, &attributes, &io,
                                             nullptr, FILE_ATTRIBUTE_NORMAL, share, disposition, options, nullptr, 0);
      // Error statuses are negative. The pending-break status is positive, so it gets past this
      // check and reaches the one below.
      if (status < 0) {
        ::SetLastError(::RtlNtStatusToDosError(status));
        return {};
      }
      UniqueFileHandle file(opened);
      if (status != kOplockBreakInProgress) {
        if (creation == FileCreation::CreateAlways && !::SetEndOfFile(file.Get())) return {};
        return file;
      }
      file.Reset();
      // With five tries the call sleeps four times, about 40 ms at most, before it gives up.
      if (attempt == kOplockTries) {
        ::SetLastError(ERROR_SHARING_VIOLATION);
        return {};
      }
      ::Sleep(kOplockPauseMs);
    }
  } catch (...) {
    ::SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return {};
  }
}

}  // namespace kavelin::platform::win32
