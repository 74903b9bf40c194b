#include "app/win32/crash_trace.h"

#include <windows.h>

#include <cstdlib>
#include <cwchar>
#include <exception>

#include "app/crash_line.h"

namespace kavelin::app::win32 {
namespace {

// Fixed before anything can fail, so writing the trace takes no memory.
wchar_t crashPath[MAX_PATH * 4] = {};

void AppendCrashLine(std::uint32_t code, std::uint64_t address) noexcept {
  SYSTEMTIME now{};
  ::GetLocalTime(&now);
  const platform::SystemTime time{now.wYear, now.wMonth,  now.wDayOfWeek, now.wDay,
                                  now.wHour, now.wMinute, now.wSecond,    now.wMilliseconds};
  char line[kCrashLineSize];
  const std::size_t length = FormatCrashLine(line, time, code, address);
  const HANDLE file =
      ::CreateFileW(crashPath, FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  ::WriteFile(file, line, static_cast<DWORD>(length), &written, nullptr);
  ::CloseHandle(file);
}

LONG WINAPI OnUnhandledException(EXCEPTION_POINTERS* exception) noexcept {
  const EXCEPTION_RECORD* record = exception != nullptr ? exception->ExceptionRecord : nullptr;
  AppendCrashLine(record != nullptr ? record->ExceptionCode : 0,
                  record != nullptr ? reinterpret_cast<std::uint64_t>(record->ExceptionAddress) : 0);
  return EXCEPTION_EXECUTE_HANDLER;  // ends the program
}

// A C++ exception that escapes a thread, or any other call of std::terminate.
[[noreturn]] void OnTerminate() noexcept {
  AppendCrashLine(0xE06D7363u, 0);  // the code Windows gives C++ exceptions
  ::TerminateProcess(::GetCurrentProcess(), 3);
  std::abort();
}

}  // namespace

void InstallCrashTrace(const std::wstring& path) noexcept {
  if (path.size() >= sizeof crashPath / sizeof crashPath[0]) return;
  std::wmemcpy(crashPath, path.c_str(), path.size() + 1);
  ::SetUnhandledExceptionFilter(&OnUnhandledException);
  std::set_terminate(&OnTerminate);
}

}  // namespace kavelin::app::win32
