#pragma once
// Opening a file without waiting on another program's oplock. An open that
// conflicts with an oplock another handle holds (a batch oplock, or a handle
// lease an open would have to break) waits inside the system until that
// program acknowledges the break, and a program may never do so: any program
// that can read one of Kavelin's files could then stop the thread that opens
// it for as long as it likes. Opened with FILE_COMPLETE_IF_OPLOCKED, the
// system starts the break and answers at once; such an open is closed, tried
// again a few times (a well-behaved holder lets go within milliseconds), and
// then given up with ERROR_SHARING_VIOLATION, as a file another program has
// open. The caller's own way with a file it cannot open follows: Log.dat
// keeps the record for its next write, a rule that cannot be written is said.

#include <windows.h>

#include <string>

#include "platform/file_system.h"
#include "platform/win32/unique_handle.h"

namespace kavelin::platform::win32 {

// As CreateFileW(path, access, share, security, creation, normal attributes
// [+ FILE_FLAG_OPEN_REPARSE_POINT]) for a file (never a folder). CreateAlways
// opens or creates, then cuts the file to zero length once it is open: an
// open given up for an oplock has changed nothing. Paths that are not in the
// "\\?\" form are opened by CreateFileW, as before.
[[nodiscard]] UniqueFileHandle OpenFileWithoutWaitingOnOplocks(const std::wstring& path, DWORD access, DWORD share,
                                                               SECURITY_ATTRIBUTES* security, FileCreation creation,
                                                               bool openReparsePoint) noexcept;

}  // namespace kavelin::platform::win32
