/*
 * Runs a real-time trace session that receives only process start and end events from the kernel
 * process provider, and maps kernel device paths to drive-letter paths. StartSession creates the
 * session and enables the provider. Consume opens the session on the calling thread and hands each
 * record from that provider to the sink through OnEvent. StopSession and FlushSession control the
 * same session by name. The name is all the calls share: each builds its own property block from
 * it, so Consume finds a session only after StartSession has succeeded.
 */
#include "platform/win32/win32_process_trace.h"

// clang-format off
#include <windows.h>
#include <wmistr.h>
#include <evntrace.h>
#include <evntcons.h>
// clang-format on

#include <cstddef>
#include <cwctype>
#include <span>
#include <string>
#include <vector>

#include "platform/win32/wide_text.h"

namespace kavelin::platform::win32 {
namespace {

// Microsoft-Windows-Kernel-Process.
constexpr GUID kKernelProcessProvider = {0x22fb2cd6, 0x0e7b, 0x422b, {0xa0, 0xc7, 0x2f, 0xad, 0x1f, 0xd0, 0xe7, 0x16}};
// WINEVENT_KEYWORD_PROCESS: process starts and ends, nothing of threads or images.
constexpr ULONGLONG kProcessKeyword = 0x10;
// Seconds between two deliveries of a buffer that is not full.
constexpr ULONG kFlushSeconds = 1;

// EVENT_TRACE_PROPERTIES with room for the session's name behind it, as the
// calls want it; 8-byte aligned.
class SessionProperties {
 public:
  // The vector counts 8-byte words, so the byte total is rounded up: a 7-character name needs
  // sizeof(EVENT_TRACE_PROPERTIES) plus 16 bytes, rounded to the next multiple of 8. The words
  // start at zero, so every field not set below stays zero.
  explicit SessionProperties(const std::wstring& name)
      : storage_((sizeof(EVENT_TRACE_PROPERTIES) + (name.size() + 1) * sizeof(wchar_t) + 7) / 8) {
    EVENT_TRACE_PROPERTIES& properties = Get();
    // BufferSize must cover the whole block including the room for the name, so it is the rounded
    // total.
    properties.Wnode.BufferSize = static_cast<ULONG>(storage_.size() * 8);
    properties.Wnode.Flags = WNODE_FLAG_TRACED_GUID;
    properties.Wnode.ClientContext = 1;  // query performance counter time stamps
    properties.LogFileMode = EVENT_TRACE_REAL_TIME_MODE;
    properties.FlushTimer = kFlushSeconds;
    // The name goes right behind the struct, in the space the constructor sized for it.
    properties.LoggerNameOffset = sizeof(EVENT_TRACE_PROPERTIES);
  }
  // The block is viewed over the vector's words, whose element type keeps it 8-byte aligned.
  EVENT_TRACE_PROPERTIES& Get() noexcept { return *reinterpret_cast<EVENT_TRACE_PROPERTIES*>(storage_.data()); }

 private:
  std::vector<unsigned long long> storage_;
};

// Maps a StartTraceW status to the caller's outcome; any code not listed counts as Failed.
TraceStart StartStatus(ULONG status) noexcept {
  switch (status) {
    case ERROR_SUCCESS: return TraceStart::Started;
    case ERROR_ALREADY_EXISTS: return TraceStart::AlreadyRunning;
    case ERROR_ACCESS_DENIED: return TraceStart::Denied;
    case ERROR_NOT_SUPPORTED:
    case ERROR_CALL_NOT_IMPLEMENTED:
    case ERROR_NOT_FOUND: return TraceStart::Unavailable;
    default: return TraceStart::Failed;
  }
}

// UserContext is the sink that Consume stored in log.Context. A record without it, or from another
// provider, is dropped. A record with no payload is delivered with an empty span.
void WINAPI OnEvent(PEVENT_RECORD record) {
  if (record == nullptr || record->UserContext == nullptr) return;
  if (!IsEqualGUID(record->EventHeader.ProviderId, kKernelProcessProvider)) return;
  const EVENT_DESCRIPTOR& descriptor = record->EventHeader.EventDescriptor;
  const auto* bytes = static_cast<const std::byte*>(record->UserData);
  const std::span<const std::byte> data =
      bytes == nullptr ? std::span<const std::byte>() : std::span(bytes, record->UserDataLength);
  static_cast<TraceEventSink*>(record->UserContext)
      ->Delivered({descriptor.Id, descriptor.Version, static_cast<std::uint32_t>(record->EventHeader.ProcessId), data});
}

// Compares one character at a time through towupper. An empty prefix matches any text, which is
// why Win32Path rejects an empty device name itself.
bool StartsWithNoCase(std::wstring_view text, std::wstring_view prefix) noexcept {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (std::towupper(text[i]) != std::towupper(prefix[i])) return false;
  }
  return true;
}

// Stops or flushes the session of that name.
bool ControlSession(const std::string& name, ULONG control) noexcept {
  // Widen and the property vector can throw; any exception reads as failure.
  try {
    const std::wstring wide = Widen(name);
    SessionProperties properties(wide);
    // A null handle makes ControlTraceW find the session by its name.
    return ::ControlTraceW(0, wide.c_str(), &properties.Get(), control) == ERROR_SUCCESS;
  } catch (...) {
    return false;
  }
}

}  // namespace

TraceStart Win32ProcessTrace::StartSession(const std::string& name, std::uint32_t& error) noexcept {
  try {
    const std::wstring wide = Widen(name);
    SessionProperties properties(wide);
    TRACEHANDLE session = 0;
    // A failure here leaves no session behind, so the raw status is passed on with nothing to
    // undo.
    ULONG status = ::StartTraceW(&session, wide.c_str(), &properties.Get());
    if (status != ERROR_SUCCESS) {
      error = status;
      return StartStatus(status);
    }
    status = ::EnableTraceEx2(session, &kKernelProcessProvider, EVENT_CONTROL_CODE_ENABLE_PROVIDER,
                              TRACE_LEVEL_INFORMATION, kProcessKeyword, 0, 0, nullptr);
    if (status != ERROR_SUCCESS) {
      error = status;
      (void)StopSession(name);  // a session without the provider tells nothing
      // A failed enable other than access denied counts as the provider being unavailable, not as
      // a general failure.
      return status == ERROR_ACCESS_DENIED ? TraceStart::Denied : TraceStart::Unavailable;
    }
    return TraceStart::Started;
  } catch (...) {
    // The only throwing steps are Widen and the property block's allocation, so any exception is
    // reported as out of memory.
    error = ERROR_NOT_ENOUGH_MEMORY;
    return TraceStart::Failed;
  }
}

bool Win32ProcessTrace::StopSession(const std::string& name) noexcept {
  return ControlSession(name, EVENT_TRACE_CONTROL_STOP);
}

bool Win32ProcessTrace::FlushSession(const std::string& name) noexcept {
  return ControlSession(name, EVENT_TRACE_CONTROL_FLUSH);
}

bool Win32ProcessTrace::Consume(const std::string& name, TraceEventSink& sink, std::uint32_t& error) noexcept {
  try {
    // Not const, because LoggerName takes a mutable pointer; the string must stay alive until
    // OpenTraceW returns.
    std::wstring wide = Widen(name);
    EVENT_TRACE_LOGFILEW log{};
    log.LoggerName = wide.data();
    // The EVENT_RECORD mode is what makes ProcessTrace call EventRecordCallback with full records.
    log.ProcessTraceMode = PROCESS_TRACE_MODE_REAL_TIME | PROCESS_TRACE_MODE_EVENT_RECORD;
    log.EventRecordCallback = &OnEvent;
    log.Context = &sink;
    TRACEHANDLE handle = ::OpenTraceW(&log);
    if (handle == INVALID_PROCESSTRACE_HANDLE) {
      error = ::GetLastError();
      return false;
    }
    // Returns once the session is stopped.
    const ULONG status = ::ProcessTrace(&handle, 1, nullptr, nullptr);
    ::CloseTrace(handle);
    // ERROR_CANCELLED is taken as an ordinary end of the session, not as an error.
    if (status != ERROR_SUCCESS && status != ERROR_CANCELLED) {
      error = status;
      return false;
    }
    return true;
  } catch (...) {
    error = ERROR_NOT_ENOUGH_MEMORY;
    return false;
  }
}

// Tries each present drive's device name as a prefix of the kernel path. With C: mapped to
// \Device\HarddiskVolume3, the path \Device\HarddiskVolume3\Windows\a.exe becomes
// C:\Windows\a.exe. Returns false when no drive matches.
bool Win32ProcessTrace::Win32Path(const std::string& kernelPath, std::string& path) noexcept {
  try {
    const std::wstring wide = Widen(kernelPath);
    const DWORD drives = ::GetLogicalDrives();
    for (wchar_t letter = L'A'; letter <= L'Z'; ++letter) {
      // Bit 0 of the mask stands for A and bit 25 for Z.
      if ((drives & (1u << (letter - L'A'))) == 0) continue;
      const wchar_t drive[] = {letter, L':', L'\0'};
      wchar_t device[MAX_PATH] = {};
      if (::QueryDosDeviceW(drive, device, MAX_PATH) == 0) continue;
      // Only the device string up to the first NUL is used as the prefix.
      const std::wstring_view prefix(device);
      // Requiring a backslash right after the prefix keeps HarddiskVolume3 from matching a path on
      // HarddiskVolume30.
      if (prefix.empty() || !StartsWithNoCase(wide, prefix) || wide.size() <= prefix.size() ||
          wide[prefix.size()] != L'\\') {
        continue;
      }
      path = Narrow(std::wstring(drive) + wide.substr(prefix.size()));
      return true;
    }
    return false;
  } catch (...) {
    return false;
  }
}

}  // namespace kavelin::platform::win32
