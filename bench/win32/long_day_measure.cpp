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
//     10 s of its start).
#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <cwchar>
#include <string>

#include "e2e/kavelin_driver.h"
#include "log/log_record.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/win32_file_system.h"
#include "rules/rule_record.h"
#include "facts/file_facts.h"
#include "watch/helper/watch_helper_shared.h"

namespace kavelin::e2e {
namespace {

std::wstring HelperBesideMe() {
  wchar_t self[MAX_PATH + 1] = {};
  ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring path = self;
  // <flavour>\tests\e2e\kavelin_long_day_measure.exe -> <flavour>\tests\watch\kavelin_watch_helper.exe
  for (int up = 0; up < 2; ++up) path = path.substr(0, path.find_last_of(L'\\'));
  return path + L"\\watch\\" WATCH_HELPER_EXE;
}

struct Usage {
  DWORD Handles = 0;
  SIZE_T PrivateBytes = 0;
  SIZE_T WorkingSet = 0;
};

Usage UsageOf(DWORD pid) {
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
  if (!::CopyFileW(HelperBesideMe().c_str(), helper.c_str(), FALSE)) {
    std::fprintf(stderr, "cannot copy the helper\n");
    return 1;
  }
  folder.Write(L"Trust.dat", TrustDatTrusting(helper));
  folder.Write(L"Set.ini", "[Set]\r\nInstall=1\r\nShowMessage=0\r\n");

  KavelinProcess kavelin(folder);
  if (!kavelin.WaitUntilIdle() || kavelin.WaitForWindow(L"frm_Main") == nullptr) {
    std::fprintf(stderr, "Kavelin did not start\n");
    return 1;
  }
  ::Sleep(1000);  // protection is on once the main window has set up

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
      afterFirst = UsageOf(kavelin.Pid());
    }
  }
  ::Sleep(1000);
  const Usage atEnd = UsageOf(kavelin.Pid());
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
