/* A tiny program the Windows tests of the watch start, stop and end.
   Its arguments are commands, run in order:
     --map NAME   open the shared memory NAME (see watch_helper_shared.h)
     --count      count in the shared memory about once a millisecond, for ever
     --sleep MS   sleep
     --await-go   wait until the test sets Go in the shared memory
     --spawn      start a child of this program running "--map NAME --count",
                  stamping the moment before its creation
     --life MS    how long each child of a later --burst lives (20 by default)
     --burst N    start N children of this program at once, each running
                  "--sleep" for its life, and wait for all of them to end
     --exit CODE  end with the exit code
   Any other argument is ignored, so tests can pad the command line freely. */
#include <windows.h>
#include <mmsystem.h>

#include <stdlib.h>
#include <wchar.h>

#include "watch_helper_shared.h"

static WatchHelperShared* shared;
static const wchar_t* mapName = L"";
static DWORD burstLife = 20;

static int64_t Now(void) {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return now.QuadPart;
}

static void Count(void) {
  timeBeginPeriod(1);
  if (shared) shared->First = Now();
  for (;;) {
    if (shared) {
      shared->Stamp = Now();
      InterlockedIncrement64((LONG64 volatile*)&shared->Counter);
    }
    Sleep(1);
  }
}

static void AwaitGo(void) {
  while (shared && !shared->Go) Sleep(1);
}

static void Spawn(void) {
  wchar_t self[MAX_PATH];
  wchar_t commandLine[MAX_PATH * 2];
  STARTUPINFOW startup;
  PROCESS_INFORMATION process;
  if (!GetModuleFileNameW(NULL, self, MAX_PATH)) return;
  swprintf(commandLine, MAX_PATH * 2, L"\"%ls\" --map %ls --count", self, mapName);
  ZeroMemory(&startup, sizeof startup);
  startup.cb = sizeof startup;
  if (shared) shared->Created = Now();
  if (!CreateProcessW(self, commandLine, NULL, NULL, FALSE, 0, NULL, NULL, &startup, &process)) return;
  if (shared) shared->ChildPid = (int32_t)process.dwProcessId;
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
}

static void Burst(DWORD count) {
  wchar_t self[MAX_PATH];
  wchar_t commandLine[MAX_PATH * 2];
  HANDLE* started = (HANDLE*)calloc(count ? count : 1, sizeof(HANDLE));
  DWORD n = 0, i;
  if (!started || !GetModuleFileNameW(NULL, self, MAX_PATH)) return;
  swprintf(commandLine, MAX_PATH * 2, L"\"%ls\" --sleep %lu", self, (unsigned long)burstLife);
  for (i = 0; i < count; ++i) {
    STARTUPINFOW startup;
    PROCESS_INFORMATION process;
    ZeroMemory(&startup, sizeof startup);
    startup.cb = sizeof startup;
    if (!CreateProcessW(self, commandLine, NULL, NULL, FALSE, 0, NULL, NULL, &startup, &process)) continue;
    CloseHandle(process.hThread);
    started[n++] = process.hProcess;
  }
  for (i = 0; i < n; ++i) {
    WaitForSingleObject(started[i], 60000);
    CloseHandle(started[i]);
  }
  free(started);
}

int wmain(int argc, wchar_t** argv) {
  int i;
  for (i = 1; i < argc; ++i) {
    const wchar_t* arg = argv[i];
    const wchar_t* value = i + 1 < argc ? argv[i + 1] : L"0";
    if (wcscmp(arg, L"--map") == 0) {
      HANDLE mapping = OpenFileMappingW(FILE_MAP_ALL_ACCESS, FALSE, value);
      if (mapping) shared = (WatchHelperShared*)MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, sizeof *shared);
      mapName = value;
      ++i;
    } else if (wcscmp(arg, L"--count") == 0) {
      Count();
    } else if (wcscmp(arg, L"--sleep") == 0) {
      Sleep((DWORD)wcstoul(value, NULL, 10));
      ++i;
    } else if (wcscmp(arg, L"--await-go") == 0) {
      AwaitGo();
    } else if (wcscmp(arg, L"--spawn") == 0) {
      Spawn();
    } else if (wcscmp(arg, L"--life") == 0) {
      burstLife = (DWORD)wcstoul(value, NULL, 10);
      ++i;
    } else if (wcscmp(arg, L"--burst") == 0) {
      Burst((DWORD)wcstoul(value, NULL, 10));
      ++i;
    } else if (wcscmp(arg, L"--exit") == 0) {
      ExitProcess((UINT)wcstoul(value, NULL, 10));
    }
  }
  return 0;
}
