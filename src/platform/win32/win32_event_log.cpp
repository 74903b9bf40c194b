/*
 * Writes Application event log entries through the Windows event log API. RegisterSource creates
 * the registry key that names a source's message file and the event types it supports. Report
 * opens a source handle once under the mutex, widens the insertion strings and reports them. Each
 * failure comes back as a Windows error code, and any exception as ERROR_NOT_ENOUGH_MEMORY.
 */
#include "platform/win32/win32_event_log.h"

#include <windows.h>

#include "platform/win32/unique_handle.h"
#include "platform/win32/wide_text.h"

namespace kavelin::platform::win32 {
namespace {

// The answer for any exception caught below, such as a failed string allocation.
constexpr EventLogStatus kOutOfMemory = ERROR_NOT_ENOUGH_MEMORY;

}  // namespace

Win32EventLog::~Win32EventLog() {
  if (handle_ != nullptr) DeregisterEventSource(handle_);
}

EventLogStatus Win32EventLog::RegisterSource(const std::string& source, const std::string& messageFile) noexcept {
  try {
    // KEY_WOW64_64KEY keeps a 32-bit build out of the redirected registry view.
    const std::wstring path = L"SYSTEM\\CurrentControlSet\\Services\\EventLog\\Application\\" + Widen(source);
    UniqueRegistryKey key;
    LSTATUS status = RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                     KEY_SET_VALUE | KEY_WOW64_64KEY, nullptr, key.Put(), nullptr);
    if (status != ERROR_SUCCESS) return status;
    const std::wstring file = Widen(messageFile);
    // The size counts the terminating NUL: a path of 10 units is stored as 22 bytes.
    status =
        RegSetValueExW(key.Get(), L"EventMessageFile", 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>(file.c_str()),
                       static_cast<DWORD>((file.size() + 1) * sizeof(wchar_t)));
    if (status != ERROR_SUCCESS) return status;
    const DWORD types = EVENTLOG_ERROR_TYPE | EVENTLOG_WARNING_TYPE | EVENTLOG_INFORMATION_TYPE;
    return RegSetValueExW(key.Get(), L"TypesSupported", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&types),
                          sizeof types);
  } catch (...) {
    return kOutOfMemory;
  }
}

EventLogStatus Win32EventLog::Report(const std::string& source, EventKind kind, std::uint32_t eventId,
                                     const std::vector<std::string>& strings) noexcept {
  try {
    HANDLE handle = nullptr;
    {
      const std::lock_guard lock(mutex_);
      // Opened once and kept: a later call that names another source still reports through the
      // first source's handle.
      if (handle_ == nullptr) handle_ = RegisterEventSourceW(nullptr, Widen(source).c_str());
      if (handle_ == nullptr) return static_cast<EventLogStatus>(GetLastError());
      // The handle is copied out so that the reporting below runs without the lock.
      handle = handle_;
    }
    std::vector<std::wstring> wide;
    wide.reserve(strings.size());
    // wide is filled completely before any pointer is taken, and it outlives ReportEventW, so each
    // pointer stays valid for the call.
    for (const std::string& text : strings) wide.push_back(Widen(text));
    std::vector<LPCWSTR> pointers;
    pointers.reserve(wide.size());
    for (const std::wstring& text : wide) pointers.push_back(text.c_str());
    // Every kind other than Warning is reported as information.
    const WORD type = kind == EventKind::Warning ? EVENTLOG_WARNING_TYPE : EVENTLOG_INFORMATION_TYPE;
    if (!ReportEventW(handle, type, 0, eventId, nullptr, static_cast<WORD>(pointers.size()), 0, pointers.data(),
                      nullptr)) {
      return static_cast<EventLogStatus>(GetLastError());
    }
    return ERROR_SUCCESS;
  } catch (...) {
    return kOutOfMemory;
  }
}

}  // namespace kavelin::platform::win32
