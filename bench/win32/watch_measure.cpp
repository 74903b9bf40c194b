// Measures the running watch under Windows (or Wine), against the real
// process seam:
//
//   kavelin_watch_measure exposure LAUNCHES RULES
//     Starts the watch helper LAUNCHES times as a grandchild (a child of
//     Kavelin itself would be let run) with Trust.dat holding RULES rules
//     that match nothing, and reports how long each one ran before the watch
//     had it suspended: from the moment before its creation to its last
//     millisecond stamp (and, as an upper bound, to the return of the suspend
//     call). Also counts the image-path attempts beyond the first.
//
//   kavelin_watch_measure idle SECONDS
//     Runs the watch with nothing new starting and reports the processor time
//     this process used meanwhile; for scale, also the same time with the
//     10 ms timer doing nothing, with it taking a toolhelp snapshot, and
//     spent in one message-serving wait.
//
// The watch runs exactly as in Kavelin: a 10 ms timer drives WatchTick on the
// user-interface thread, and waits serve messages.
#include <windows.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/settings.h"
#include "log/log_store.h"
#include "platform/file_version.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/win32_clock.h"
#include "platform/win32/win32_file_system.h"
#include "platform/win32/win32_message_pump.h"
#include "platform/win32/win32_processes.h"
#include "platform/win32/win32_system_paths.h"
#include "rules/rule_record.h"
#include "rules/rule_store.h"
#include "watch/helper/watch_helper_shared.h"
#include "watch/process_control.h"
#include "watch/watch_tick.h"

namespace kavelin {
namespace {

std::int64_t Now() {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return now.QuadPart;
}

double Milliseconds(std::int64_t ticks) {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  return 1000.0 * static_cast<double>(ticks) / static_cast<double>(frequency.QuadPart);
}

std::wstring Folder(const std::wstring& path) { return path.substr(0, path.find_last_of(L'\\')); }

std::wstring OwnPath() {
  wchar_t self[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  return self;
}

// The real process seam, noting image-path attempts and when suspends return.
class ObservedProcesses final : public platform::Processes {
 public:
  std::uint32_t CurrentProcessId() noexcept override { return real_.CurrentProcessId(); }
  bool ListProcesses(std::vector<platform::ProcessEntry>& entries) noexcept override {
    return real_.ListProcesses(entries);
  }
  bool QueryParentPid(std::uint32_t pid, platform::NtStatus& status, std::uint32_t& parentPid) noexcept override {
    return real_.QueryParentPid(pid, status, parentPid);
  }
  bool QueryImageName(std::uint32_t pid, std::string& path) noexcept override {
    ++ImageAttempts[pid];
    return real_.QueryImageName(pid, path);
  }
  bool QueryMainModulePath(std::uint32_t pid, std::string& path) noexcept override {
    return real_.QueryMainModulePath(pid, path);
  }
  bool ReadCommandLine(std::uint32_t pid, std::string& commandLine) noexcept override {
    return real_.ReadCommandLine(pid, commandLine);
  }
  bool Suspend(std::uint32_t pid) noexcept override {
    const bool done = real_.Suspend(pid);
    SuspendedAt[pid] = Now();
    return done;
  }
  bool Resume(std::uint32_t pid) noexcept override { return real_.Resume(pid); }
  bool Terminate(std::uint32_t pid, std::uint32_t exitCode) noexcept override {
    return real_.Terminate(pid, exitCode);
  }

  std::map<std::uint32_t, int> ImageAttempts;
  std::map<std::uint32_t, std::int64_t> SuspendedAt;

 private:
  platform::win32::Win32Processes real_;
};

class QueueWatcher final : public DecisionUi {
 public:
  void ShowMonitor() noexcept override { ++Monitors; }
  void ShowInfo(const LogRecord&) noexcept override {}
  int Monitors = 0;
};

// Everything the watch needs, in a scratch folder of its own.
struct Bench {
  std::wstring folder;
  ObservedProcesses processes;
  platform::win32::Win32SystemPaths paths;
  platform::win32::Win32MessagePump pump;
  platform::win32::Win32FileSystem files;
  std::unique_ptr<platform::FileVersionInfo> versions = platform::NewFileVersionInfo(files);
  platform::win32::Win32Clock clock;
  std::unique_ptr<RuleStore> rules;
  std::unique_ptr<LogStore> log;
  QueueWatcher ui;
  Settings settings;
  std::unique_ptr<ProcessWatch> watch;

  explicit Bench(int ruleCount) {
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    folder = std::wstring(temp) + L"kavelin-measure-" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(folder.c_str(), nullptr);
    const std::string base = platform::win32::Narrow(folder);
    WriteRules(base + "\\Trust.dat", ruleCount);
    rules = std::make_unique<RuleStore>(files, base + "\\Trust.dat");
    log = std::make_unique<LogStore>(files, base + "\\Log.dat");
    watch = std::make_unique<ProcessWatch>(
        WatchServices{processes, paths, pump, files, *versions, clock, *rules, *log, ui}, settings,
        GetCurrentProcessId());
  }
  ~Bench() {
    for (const wchar_t* name : {L"\\Trust.dat", L"\\Log.dat"}) {
      SetFileAttributesW((folder + name).c_str(), FILE_ATTRIBUTE_NORMAL);
      DeleteFileW((folder + name).c_str());
    }
    RemoveDirectoryW(folder.c_str());
  }

  // Rules that match no file: trusted programs and parents with made-up hashes.
  void WriteRules(const std::string& path, int count) {
    std::vector<std::byte> bytes;
    bytes.reserve(static_cast<std::size_t>(count) * kRuleRecordSize);
    for (int i = 0; i < count; ++i) {
      RuleRecord rule;
      rule.Path.Assign("C:\\Rules\\program" + std::to_string(i) + ".exe");
      char hash[33];
      std::snprintf(hash, sizeof hash, "%08X%08X%08X%08X", i, i * 7919, i ^ 0x5A5A5A5A, ~i);
      rule.Hash.Assign(hash);
      rule.Kind = i % 2;
      const RuleRecordBytes record = EncodeRuleRecord(rule);
      bytes.insert(bytes.end(), record.begin(), record.end());
    }
    auto file = files.Open(path, platform::FileAccess::Write, platform::FileCreation::CreateAlways);
    if (!file || !file->WriteAt(0, bytes)) std::fprintf(stderr, "cannot write %s\n", path.c_str());
  }
};

Bench* running = nullptr;
void CALLBACK OnTimer1(HWND, UINT, UINT_PTR, DWORD) { running->watch->WatchTick(); }

// The baselines of the idle measurement.
void CALLBACK DoNothing(HWND, UINT, UINT_PTR, DWORD) {}
void CALLBACK TakeToolhelpSnapshot(HWND, UINT, UINT_PTR, DWORD) {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {}
  CloseHandle(snapshot);
}

// Serves messages (and so the watch's timer) until done() or the deadline.
template <typename Done>
bool ServeUntil(Done done, DWORD milliseconds) {
  const ULONGLONG deadline = GetTickCount64() + milliseconds;
  MSG message;
  while (!done()) {
    const ULONGLONG now = GetTickCount64();
    if (now >= deadline) return false;
    MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(deadline - now), QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    while (!done() && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
  }
  return true;
}

double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const auto index = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
  return values[std::min(index, values.size() - 1)];
}

int MeasureExposure(int launches, int ruleCount) {
  Bench bench(ruleCount);
  running = &bench;
  const std::wstring mapName = L"KavelinMeasure-" + std::to_wstring(GetCurrentProcessId());
  HANDLE mapping =
      CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(WatchHelperShared), mapName.c_str());
  auto* shared = static_cast<WatchHelperShared*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0));
  const std::wstring helper = Folder(OwnPath()) + L"\\" + WATCH_HELPER_EXE;

  bench.watch->SwitchOn();
  const UINT_PTR timer = SetTimer(nullptr, 0, 10, &OnTimer1);
  std::vector<double> byStamp, bySuspend;
  int missed = 0, beforeFirstStamp = 0, retries = 0, retriedLaunches = 0, queuedTwice = 0;
  for (int i = 0; i < launches; ++i) {
    ZeroMemory(shared, sizeof *shared);
    // The launcher is Kavelin's child and runs free; its child is the one examined.
    std::wstring commandLine = L"\"" + helper + L"\" --map " + mapName + L" --spawn --sleep 10000";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION launcher{};
    if (!CreateProcessW(helper.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &launcher)) {
      std::fprintf(stderr, "cannot start %ls\n", helper.c_str());
      return 1;
    }
    const int monitorsBefore = bench.ui.Monitors;
    const bool held = ServeUntil(
        [&] {
          return shared->ChildPid != 0 && bench.ui.Monitors > monitorsBefore &&
                 bench.watch->Queue().Entry(bench.watch->Queue().HighestIndex()).Pid ==
                     static_cast<std::uint32_t>(shared->ChildPid);
        },
        15000);
    Sleep(30);  // the stamp settles once every thread has stopped
    const auto child = static_cast<std::uint32_t>(shared->ChildPid);
    if (held) {
      const std::int64_t created = shared->Created;
      if (shared->Stamp > created) {
        byStamp.push_back(Milliseconds(shared->Stamp - created));
      } else {
        byStamp.push_back(0);
        ++beforeFirstStamp;
      }
      bySuspend.push_back(Milliseconds(bench.processes.SuspendedAt[child] - created));
      int entries = 0;
      for (std::int32_t index = 0; index <= bench.watch->Queue().HighestIndex(); ++index) {
        entries += bench.watch->Queue().Entry(index).Pid == child ? 1 : 0;
      }
      queuedTwice += entries > 1 ? 1 : 0;
      const int extra = bench.processes.ImageAttempts[child] - 1;
      retries += extra;
      retriedLaunches += extra > 0 ? 1 : 0;
    } else {
      ++missed;
    }
    if (child != 0) (void)KillProcess(bench.processes, child);
    TerminateProcess(launcher.hProcess, 0);
    WaitForSingleObject(launcher.hProcess, 5000);
    CloseHandle(launcher.hThread);
    CloseHandle(launcher.hProcess);
    bench.watch->QueueWorkedOff();
  }
  KillTimer(nullptr, timer);
  std::printf("exposure, %d launches, %d rules in Trust.dat (%d not held within 15 s)\n", launches, ruleCount, missed);
  std::printf("  to the last stamp:     p50 %.1f ms  p99 %.1f ms  max %.1f ms  (%d suspended before their first stamp)\n",
              Percentile(byStamp, 0.5), Percentile(byStamp, 0.99), Percentile(byStamp, 1.0), beforeFirstStamp);
  std::printf("  to the suspend return: p50 %.1f ms  p99 %.1f ms  max %.1f ms\n", Percentile(bySuspend, 0.5),
              Percentile(bySuspend, 0.99), Percentile(bySuspend, 1.0));
  std::printf("  image path retries: %d in all, %d launches needed one; %d helpers queued more than once\n", retries,
              retriedLaunches, queuedTwice);
  UnmapViewOfFile(shared);
  CloseHandle(mapping);
  return missed == 0 && queuedTwice == 0 ? 0 : 1;
}

// Processor time of this process while run() runs.
template <typename Run>
void MeasureCpu(const char* what, Run run) {
  FILETIME created{}, exited{}, kernelBefore{}, userBefore{}, kernelAfter{}, userAfter{};
  GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernelBefore, &userBefore);
  const std::int64_t start = Now();
  run();
  GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernelAfter, &userAfter);
  const auto ticks = [](const FILETIME& t) { return (std::uint64_t{t.dwHighDateTime} << 32) | t.dwLowDateTime; };
  const double cpuMs =
      static_cast<double>((ticks(kernelAfter) - ticks(kernelBefore)) + (ticks(userAfter) - ticks(userBefore))) / 1e4;
  const double wallMs = Milliseconds(Now() - start);
  std::printf("  %-36s %.1f s: %5.0f ms of processor time (%.1f %% of one core)\n", what, wallMs / 1000, cpuMs,
              100 * cpuMs / wallMs);
}

// A 10 ms timer running onTick for the given time.
void RunTimer(TIMERPROC onTick, int seconds) {
  const UINT_PTR timer = SetTimer(nullptr, 0, 10, onTick);
  ServeUntil([] { return false; }, static_cast<DWORD>(seconds) * 1000);
  KillTimer(nullptr, timer);
}

int MeasureIdle(int seconds) {
  Bench bench(0);
  running = &bench;
  bench.watch->SwitchOn();
  std::printf("idle, %zu processes running\n", bench.watch->KnownProcesses().Size());
  MeasureCpu("the 10 ms timer alone", [&] { RunTimer(&DoNothing, seconds); });
  MeasureCpu("a toolhelp snapshot every 10 ms", [&] { RunTimer(&TakeToolhelpSnapshot, seconds); });
  MeasureCpu("the watch tick every 10 ms", [&] { RunTimer(&OnTimer1, seconds); });
  MeasureCpu("one PumpWait, no timer running", [&] { bench.pump.PumpWait(static_cast<std::uint32_t>(seconds) * 1000); });
  return 0;
}

}  // namespace
}  // namespace kavelin

int wmain(int argc, wchar_t** argv) {
  const std::wstring mode = argc > 1 ? argv[1] : L"";
  if (mode == L"exposure" && argc > 3) return kavelin::MeasureExposure(_wtoi(argv[2]), _wtoi(argv[3]));
  if (mode == L"idle" && argc > 2) return kavelin::MeasureIdle(_wtoi(argv[2]));
  std::fprintf(stderr, "usage: kavelin_watch_measure exposure LAUNCHES RULES | idle SECONDS\n");
  return 2;
}
