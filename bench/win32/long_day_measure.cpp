// A long day of program starts against the real Kavelin.exe under Windows
// (or Wine):
//
//   kavelin_long_day_measure STARTS
//     Starts Kavelin.exe in a fresh folder with a trust rule for the watch
//     helper, then starts the helper STARTS times (default 2,000), one after
//     the other, each ending after 20 ms: every one is examined and let run.
//     Prints Kavelin's handle count, private bytes and working set after the
//     first 100 starts and at the end, how many starts were logged, and
//     whether any helper was left suspended (one that did not end within
//     10 s of its start). Where Wine does not give a figure for another
//     process, the handle count comes from the system's handle table and the
//     private bytes from Kavelin's Linux process.
#include <windows.h>
#include <psapi.h>

#include <winternl.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <cwchar>
#include <string>
#include <vector>

#include "e2e/kavelin_driver.h"
#include "log/log_record.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/win32_file_system.h"
#include "rules/rule_record.h"
#include "facts/file_facts.h"
#include "watch/helper/watch_helper_shared.h"

namespace kavelin::e2e {
namespace {

struct Usage {
  DWORD Handles = 0;
  SIZE_T PrivateBytes = 0;
  SIZE_T WorkingSet = 0;
};

// Wine answers GetProcessHandleCount with 0; its table of every process's
// handles (SystemHandleInformation) has them.
DWORD HandlesInSystemTable(DWORD pid) {
  struct Entry {
    USHORT Pid;
    USHORT CreatorBackTraceIndex;
    UCHAR ObjectType;
    UCHAR Attributes;
    USHORT Handle;
    PVOID Object;
    ACCESS_MASK Access;
  };
  constexpr ULONG kSystemHandleInformation = 16;
  constexpr NTSTATUS kInfoLengthMismatch = static_cast<NTSTATUS>(0xC0000004L);
  std::vector<std::byte> table(1 << 20);
  NTSTATUS status = 0;
  ULONG needed = 0;
  while ((status = ::NtQuerySystemInformation(static_cast<SYSTEM_INFORMATION_CLASS>(kSystemHandleInformation),
                                              table.data(), static_cast<ULONG>(table.size()), &needed)) ==
             kInfoLengthMismatch &&
         table.size() < (256u << 20)) {
    table.resize(table.size() * 2);
  }
  if (status != 0) return 0;
  ULONG count = 0;
  std::memcpy(&count, table.data(), sizeof count);
  struct Table {
    ULONG Count;
    Entry Entries[1];
  };
  const std::size_t first = offsetof(Table, Entries);
  DWORD handles = 0;
  for (ULONG i = 0; i < count && first + (i + 1) * sizeof(Entry) <= table.size(); ++i) {
    Entry entry;
    std::memcpy(&entry, table.data() + first + i * sizeof(Entry), sizeof entry);
    if (entry.Pid == static_cast<USHORT>(pid)) ++handles;
  }
  return handles;
}

// The first bytes of a small file, such as one of /proc's.
std::string ReadSmallFile(const std::wstring& path) {
  std::string text;
  if (FILE* file = _wfopen(path.c_str(), L"rb")) {
    char chunk[4096];
    text.assign(chunk, std::fread(chunk, 1, sizeof chunk, file));
    std::fclose(file);
  }
  return text;
}

// Wine gives no private bytes of another process either: under Wine the figure
// is the anonymous memory of Kavelin's Linux process (RssAnon plus VmSwap in
// /proc, read through Wine's Z: drive), found by its command line.
SIZE_T LinuxPrivateBytes(const std::wstring& exe) {
  std::wstring wanted = exe;
  ::CharLowerW(wanted.data());
  WIN32_FIND_DATAW found{};
  const HANDLE search = ::FindFirstFileW(L"Z:\\proc\\*", &found);
  if (search == INVALID_HANDLE_VALUE) return 0;
  SIZE_T bytes = 0;
  do {
    const std::wstring folder = L"Z:\\proc\\" + std::wstring(found.cFileName) + L"\\";
    if (!std::iswdigit(found.cFileName[0])) continue;
    const std::string commandLine = ReadSmallFile(folder + L"cmdline");
    std::wstring program = platform::win32::Widen(commandLine.substr(0, commandLine.find('\0')));
    ::CharLowerW(program.data());
    if (program.find(wanted) == std::wstring::npos) continue;
    const std::string status = ReadSmallFile(folder + L"status");
    unsigned long long kib = 0;
    for (const char* field : {"\nRssAnon:", "\nVmSwap:"}) {
      const std::size_t at = status.find(field);
      if (at != std::string::npos) kib += std::strtoull(status.c_str() + at + std::strlen(field), nullptr, 10);
    }
    bytes = static_cast<SIZE_T>(kib * 1024);
    break;
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
  return bytes;
}

Usage UsageOf(DWORD pid, const std::wstring& exe) {
  Usage usage;
  HANDLE process = ::OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid);
  if (process == nullptr) return usage;
  ::GetProcessHandleCount(process, &usage.Handles);
  PROCESS_MEMORY_COUNTERS_EX memory{};
  memory.cb = sizeof memory;
  if (::GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory), sizeof memory)) {
    usage.PrivateBytes = memory.PrivateUsage;
    usage.WorkingSet = memory.WorkingSetSize;
  }
  ::CloseHandle(process);
  if (usage.Handles == 0) usage.Handles = HandlesInSystemTable(pid);
  if (usage.PrivateBytes == 0) usage.PrivateBytes = LinuxPrivateBytes(exe);
  return usage;
}

void Print(const char* when, const Usage& usage) {
  std::printf("  %-22s handles %5lu  private bytes %8.1f MiB  working set %8.1f MiB\n", when, usage.Handles,
              static_cast<double>(usage.PrivateBytes) / (1 << 20), static_cast<double>(usage.WorkingSet) / (1 << 20));
}

double Change(SIZE_T before, SIZE_T after) {
  return before == 0 ? 0
                     : 100.0 * (static_cast<double>(after) - static_cast<double>(before)) / static_cast<double>(before);
}

int Measure(int starts) {
  TempFolder folder;
  const std::wstring helper = folder.PathOf(L"helper.exe");
  if (!::CopyFileW(BuiltHelperPath().c_str(), helper.c_str(), FALSE)) {
    std::fprintf(stderr, "cannot copy the helper\n");
    return 1;
  }
  folder.Write(L"Trust.dat", TrustDatTrusting(helper));
  folder.Write(L"Set.ini", "[Set]\r\nInstall=1\r\nShowMessage=0\r\n");

  KavelinProcess kavelin(folder);
  if (!kavelin.WaitUntilGuarding()) {
    std::fprintf(stderr, "Kavelin did not start\n");
    return 1;
  }

  Usage afterFirst;
  int stuck = 0;
  const ULONGLONG began = ::GetTickCount64();
  for (int i = 0; i < starts; ++i) {
    std::wstring line = L"\"" + helper + L"\" --sleep 20";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    if (!::CreateProcessW(helper.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) {
      std::fprintf(stderr, "cannot start the helper\n");
      return 1;
    }
    ::CloseHandle(info.hThread);
    if (::WaitForSingleObject(info.hProcess, 10000) != WAIT_OBJECT_0) {
      ++stuck;
      ::TerminateProcess(info.hProcess, 1);
    }
    ::CloseHandle(info.hProcess);
    if (i + 1 == 100) {
      ::Sleep(500);
      afterFirst = UsageOf(kavelin.Pid(), folder.PathOf(L"Kavelin.exe"));
    }
  }
  ::Sleep(1000);
  const Usage atEnd = UsageOf(kavelin.Pid(), folder.PathOf(L"Kavelin.exe"));
  const std::size_t logged = folder.Read(L"Log.dat").size() / kLogRecordSize;
  std::printf("long day: %d trusted starts in %.0f s\n", starts,
              static_cast<double>(::GetTickCount64() - began) / 1000);
  Print("after the first 100:", afterFirst);
  Print("at the end:", atEnd);
  std::printf("  change: handles %+.1f %%, private bytes %+.1f %%, working set %+.1f %%\n",
              Change(afterFirst.Handles, atEnd.Handles), Change(afterFirst.PrivateBytes, atEnd.PrivateBytes),
              Change(afterFirst.WorkingSet, atEnd.WorkingSet));
  std::printf("  logged %zu of %d; left suspended: %d\n", logged, starts, stuck);
  return stuck == 0 ? 0 : 1;
}

}  // namespace
}  // namespace kavelin::e2e

int wmain(int argc, wchar_t** argv) {
  const int starts = argc > 1 ? static_cast<int>(std::wcstol(argv[1], nullptr, 10)) : 2000;
  try {
    return kavelin::e2e::Measure(starts < 100 ? 100 : starts);
  } catch (...) {
    std::fprintf(stderr, "failed\n");
    return 1;
  }
}
