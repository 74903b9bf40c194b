// Measures the running watch under Windows (or Wine), against the real
// process seam, with the watch on its own thread exactly as in Kavelin:
//
//   kavelin_watch_measure exposure LAUNCHES RULES
//     Starts the watch helper LAUNCHES times as a grandchild (a child of
//     Kavelin itself would be let run) with Trust.dat holding RULES rules
//     that match nothing, and reports how long each one's own code ran before
//     the watch held it (its first to its last millisecond stamp; 0 when it
//     was held before its first instruction), and the time from the moment
//     before CreateProcess to the suspend, and to the decision.
//
//   kavelin_watch_measure trusted LAUNCHES
//     With a trust rule for the helper, the time from the moment before
//     CreateProcess to the helper's first instruction, with the watch off and
//     with it on, after a first start has put the helper's hash in the cache.
//
//   kavelin_watch_measure burst COUNT [LIFE_MS]
//     With a trust rule for the helper, one launcher starts COUNT helpers that
//     end after LIFE_MS (20 by default). Reports how many were judged, whether any was judged
//     twice or is left suspended, and how long after the last one ended the
//     watch held nothing any more.
//
//   kavelin_watch_measure big MEGABYTES LAUNCHES
//     An untrusted program of MEGABYTES MB (a copy of the helper with zeros
//     after it) is started, and 60 ms later, while the watch's readers hash
//     it, a small untrusted one: how long the small one's own code ran before
//     the watch held it, and whether the big one was still being read then.
//
//   kavelin_watch_measure idle SECONDS
//     The processor time of this process while the watch runs with nothing new
//     starting, beside a bare thread that only reads the process table at the
//     same period; and while it keeps one program held (its threads checked
//     every 10 ms).
#include "watch_measure_rig.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace kavelin {
namespace {

using namespace measure;

int MeasureExposure(int launches, int ruleCount) {
  Bench bench(ruleCount);
  bench.Thread->SwitchOn();
  SharedMemory memory;
  std::vector<double> ran, toSuspend, toDecision;
  int missed = 0, neverRan = 0;
  for (int i = 0; i < launches; ++i) {
    ZeroMemory(memory.Shared, sizeof *memory.Shared);
    // The launcher is this program's child and runs free; its child is the one examined.
    HANDLE launcher = StartHelper(bench.Children, L"--map " + memory.Name + L" --spawn --sleep 10000");
    std::uint32_t child = 0;
    const bool held = WaitFor(
        [&] {
          child = static_cast<std::uint32_t>(memory.Shared->ChildPid);
          return child != 0 && bench.DecidedAt(child) != 0;
        },
        15000);
    Sleep(30);  // the stamp settles once every thread has stopped
    if (held) {
      const std::int64_t created = memory.Shared->Created;
      const std::int64_t first = memory.Shared->First;
      neverRan += first == 0 ? 1 : 0;
      ran.push_back(first == 0 ? 0 : Milliseconds(memory.Shared->Stamp - first));
      toSuspend.push_back(Milliseconds(bench.WatchProcesses.SuspendTime(child) - created));
      toDecision.push_back(Milliseconds(bench.DecidedAt(child) - created));
    } else {
      ++missed;
    }
    bench.Held.Forget(bench.HoldOf(child));
    EndPid(child);
    EndProcess(launcher);
  }
  std::printf("exposure, %d launches, %d rules in Trust.dat (%d not held within 15 s)\n", launches, ruleCount, missed);
  PrintSpread("own code run before held:", ran);
  std::printf("  (%d of %d held before their first instruction)\n", neverRan, launches - missed);
  PrintSpread("CreateProcess to held:", toSuspend);
  PrintSpread("CreateProcess to judged:", toDecision);
  return missed == 0 ? 0 : 1;
}

// Appends megabytes of zeros to file (a program runs the same with them).
bool Grow(const std::wstring& file, int megabytes) {
  HANDLE handle = CreateFileW(file.c_str(), FILE_APPEND_DATA, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  const std::vector<char> zeros(std::size_t{1} << 20);
  bool written = true;
  for (int i = 0; i < megabytes && written; ++i) {
    DWORD wrote = 0;
    written = WriteFile(handle, zeros.data(), static_cast<DWORD>(zeros.size()), &wrote, nullptr) != FALSE &&
              wrote == zeros.size();
  }
  CloseHandle(handle);
  return written;
}

int MeasureBigFile(int megabytes, int launches) {
  Bench bench(0);
  const std::wstring big = bench.ScratchFolder + L"\\big.exe";
  if (!CopyFileW(HelperPath().c_str(), big.c_str(), FALSE) || !Grow(big, megabytes)) {
    std::fprintf(stderr, "cannot make a program of %d MB\n", megabytes);
    return 1;
  }
  bench.Thread->SwitchOn();
  SharedMemory bigMemory, memory;
  std::vector<double> ran;
  int missed = 0, neverRan = 0, whileRead = 0;
  for (int i = 0; i < launches; ++i) {
    // A megabyte more each time: the file is not the one hashed before.
    Grow(big, 1);
    ZeroMemory(bigMemory.Shared, sizeof *bigMemory.Shared);
    ZeroMemory(memory.Shared, sizeof *memory.Shared);
    HANDLE bigLauncher = StartHelperAt(bench.Children, big, L"--map " + bigMemory.Name + L" --spawn --sleep 30000");
    WaitFor([&] { return bigMemory.Shared->ChildPid != 0; }, 15000);
    const auto bigChild = static_cast<std::uint32_t>(bigMemory.Shared->ChildPid);
    Sleep(60);
    HANDLE launcher = StartHelper(bench.Children, L"--map " + memory.Name + L" --spawn --sleep 10000");
    std::uint32_t child = 0;
    const bool held = WaitFor(
        [&] {
          child = static_cast<std::uint32_t>(memory.Shared->ChildPid);
          return child != 0 && bench.WatchProcesses.SuspendTime(child) != 0;
        },
        15000);
    whileRead += held && bench.DecidedAt(bigChild) == 0 ? 1 : 0;
    Sleep(30);  // the stamp settles once every thread has stopped
    if (held) {
      const std::int64_t first = memory.Shared->First;
      neverRan += first == 0 ? 1 : 0;
      ran.push_back(first == 0 ? 0 : Milliseconds(memory.Shared->Stamp - first));
    } else {
      ++missed;
    }
    for (const std::uint32_t pid : {child, bigChild}) {
      bench.Held.Forget(bench.HoldOf(pid));
      EndPid(pid);
    }
    EndProcess(launcher);
    EndProcess(bigLauncher);
  }
  // The watch's readers go on hashing the copies of the ended programs for a
  // while; the file goes once they let go of it.
  for (int i = 0; i < 600 && !DeleteFileW(big.c_str()); ++i) Sleep(100);
  std::printf("a small program started 60 ms after one of %d MB, %d launches (%d not held within 15 s)\n", megabytes,
              launches, missed);
  PrintSpread("small one's own code run before held:", ran);
  std::printf("  (%d of %d held before their first instruction; %d while the big one was still being read)\n", neverRan,
              launches - missed, whileRead);
  return missed == 0 ? 0 : 1;
}

// CreateProcess to the first instruction of a trusted helper; 0 when it did not start.
double TrustedStart(Bench& bench, SharedMemory& memory, std::uint32_t& child) {
  ZeroMemory(memory.Shared, sizeof *memory.Shared);
  HANDLE launcher = StartHelper(bench.Children, L"--map " + memory.Name + L" --spawn --sleep 10000");
  double start = 0;
  if (WaitFor([&] { return memory.Shared->First != 0; }, 15000)) {
    start = Milliseconds(memory.Shared->First - memory.Shared->Created);
  }
  child = static_cast<std::uint32_t>(memory.Shared->ChildPid);
  EndPid(child);
  EndProcess(launcher);
  return start;
}

int MeasureTrusted(int launches) {
  Bench bench(0, true);
  SharedMemory memory;
  std::uint32_t child = 0;
  bench.Thread->SwitchOn();
  (void)TrustedStart(bench, memory, child);  // the helper's and its launcher's hashes reach the cache
  // Off and on by turns, so that a change in the machine's load meets both alike.
  std::vector<double> off, on, held;
  for (int i = 0; i < launches; ++i) {
    bench.Thread->SwitchOff();
    if (const double start = TrustedStart(bench, memory, child); start > 0) off.push_back(start);
    bench.Thread->SwitchOn();
    if (const double start = TrustedStart(bench, memory, child); start > 0) {
      on.push_back(start);
      const std::int64_t suspended = bench.WatchProcesses.SuspendTime(child);
      const std::int64_t resumed = bench.WatchProcesses.ResumeTime(child);
      if (suspended != 0 && resumed > suspended) held.push_back(Milliseconds(resumed - suspended));
    }
  }
  std::printf("trusted start, %d launches each way: CreateProcess to the program's first instruction\n", launches);
  PrintSpread("watch off:", off);
  PrintSpread("watch on, helper trusted:", on);
  std::printf("  slowed by (p50 on - p50 off): %.1f ms\n", Percentile(on, 0.5) - Percentile(off, 0.5));
  PrintSpread("held (suspend to resume):", held);
  return 0;
}

// The helpers running now, as PIDs.
std::set<std::uint32_t> RunningHelpers(platform::Processes& processes, platform::SystemPaths& paths) {
  (void)paths;
  std::set<std::uint32_t> helpers;
  std::vector<platform::ProcessEntry> running;
  if (!processes.ListProcesses(running)) return helpers;
  const std::string helper = platform::win32::Narrow(HelperPath());
  for (const platform::ProcessEntry& process : running) {
    std::string path;
    if (processes.QueryImageName(process.Pid, path) && _stricmp(path.c_str(), helper.c_str()) == 0) {
      helpers.insert(process.Pid);
    }
  }
  return helpers;
}

int MeasureBurst(int count, int lifeMs) {
  Bench bench(0, true);
  bench.Thread->SwitchOn();
  platform::win32::Win32Processes processes;
  const std::int64_t start = Now();
  HANDLE launcher =
      StartHelper(bench.Children, L"--life " + std::to_wstring(lifeMs) + L" --burst " + std::to_wstring(count));
  // Follow the helpers until the launcher has ended and none is left.
  std::int64_t lastSeen = Now(), idleSince = 0;
  std::size_t most = 0;
  for (;;) {
    const std::set<std::uint32_t> helpers = RunningHelpers(processes, bench.Paths);
    most = std::max(most, helpers.size());
    const bool launcherDone = WaitForSingleObject(launcher, 0) == WAIT_OBJECT_0;
    if (!helpers.empty()) lastSeen = Now();
    if (launcherDone && helpers.empty()) break;
    if (Milliseconds(Now() - start) > 300000) break;
    Sleep(5);
  }
  // How long after the last helper ended the watch held nothing any more.
  WaitFor([&] { return bench.Held.Count() == 0; }, 10000);
  idleSince = Now();
  const bool leftOver = !RunningHelpers(processes, bench.Paths).empty();
  std::map<std::uint32_t, int> times;
  {
    const std::lock_guard lock(bench.Mutex);
    for (const Decided& d : bench.Decisions) ++times[d.Pid];
  }
  int twice = 0;
  for (const auto& [pid, n] : times) twice += n > 1 ? 1 : 0;
  std::printf("burst of %d helpers that end after %d ms, trusted (%.1f s from the first start to the last end)\n",
              count, lifeMs, Milliseconds(lastSeen - start) / 1000);
  std::printf("  judged %zu, judged twice %d, most running at once %zu, left running or suspended: %s\n", times.size(),
              twice, most, leftOver ? "yes" : "none");
  std::printf("  the watch held nothing %.0f ms after the last one ended\n",
              std::max(0.0, Milliseconds(idleSince - lastSeen)));
  EndProcess(launcher);
  return twice == 0 && !leftOver ? 0 : 1;
}

// Processor time of this process while run() runs.
template <typename Run>
double MeasureCpu(const char* what, Run run) {
  FILETIME created{}, exited{}, kernelBefore{}, userBefore{}, kernelAfter{}, userAfter{};
  GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernelBefore, &userBefore);
  const std::int64_t start = Now();
  run();
  GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernelAfter, &userAfter);
  const auto ticks = [](const FILETIME& t) { return (std::uint64_t{t.dwHighDateTime} << 32) | t.dwLowDateTime; };
  const double cpuMs =
      static_cast<double>((ticks(kernelAfter) - ticks(kernelBefore)) + (ticks(userAfter) - ticks(userBefore))) / 1e4;
  const double wallMs = Milliseconds(Now() - start);
  std::printf("  %-44s %.1f s: %5.0f ms of processor time (%.2f %% of one core)\n", what, wallMs / 1000, cpuMs,
              100 * cpuMs / wallMs);
  return cpuMs;
}

int MeasureIdle(int seconds) {
  std::printf("idle, %d s each\n", seconds);
  const double bare = MeasureCpu("bare loop: the process table every 10 ms", [&] {
    std::atomic<bool> stop{false};
    std::thread loop([&] {
      platform::win32::Win32Processes processes;
      std::vector<platform::ProcessEntry> running;
      while (!stop) {
        (void)processes.ListProcesses(running);
        std::this_thread::sleep_for(std::chrono::milliseconds(ProcessWatch::kPeriodMs));
      }
    });
    Sleep(static_cast<DWORD>(seconds) * 1000);
    stop = true;
    loop.join();
  });
  double watched = 0;
  {
    Bench bench(0);
    bench.Thread->SwitchOn();
    Sleep(200);
    watched = MeasureCpu("the watch thread, protection on", [&] { Sleep(static_cast<DWORD>(seconds) * 1000); });
  }
  std::printf("  watch / bare loop: %.2f\n", bare > 0 ? watched / bare : 0.0);
  {
    Bench bench(0);
    bench.Thread->SwitchOn();
    SharedMemory memory;
    HANDLE launcher = StartHelper(bench.Children, L"--map " + memory.Name + L" --spawn --sleep 100000");
    std::uint32_t child = 0;
    const bool held = WaitFor(
        [&] {
          child = static_cast<std::uint32_t>(memory.Shared->ChildPid);
          return child != 0 && bench.DecidedAt(child) != 0;
        },
        15000);
    if (held) {
      Sleep(200);
      const double holding =
          MeasureCpu("the watch thread, one program held", [&] { Sleep(static_cast<DWORD>(seconds) * 1000); });
      std::printf("  holding one / idle watch: %.2f\n", watched > 0 ? holding / watched : 0.0);
    } else {
      std::printf("  no program was held within 15 s\n");
    }
    bench.Held.Release(bench.HoldOf(child));
    EndPid(child);
    EndProcess(launcher);
  }
  return 0;
}

}  // namespace
}  // namespace kavelin

int wmain(int argc, wchar_t** argv) {
  const std::wstring mode = argc > 1 ? argv[1] : L"";
  if (mode == L"exposure" && argc > 3) return kavelin::MeasureExposure(_wtoi(argv[2]), _wtoi(argv[3]));
  if (mode == L"trusted" && argc > 2) return kavelin::MeasureTrusted(_wtoi(argv[2]));
  if (mode == L"burst" && argc > 2) return kavelin::MeasureBurst(_wtoi(argv[2]), argc > 3 ? _wtoi(argv[3]) : 20);
  if (mode == L"big" && argc > 3) return kavelin::MeasureBigFile(_wtoi(argv[2]), _wtoi(argv[3]));
  if (mode == L"idle" && argc > 2) return kavelin::MeasureIdle(_wtoi(argv[2]));
  std::fprintf(stderr,
               "usage: kavelin_watch_measure exposure LAUNCHES RULES | trusted LAUNCHES | burst COUNT [LIFE_MS] | idle "
               "SECONDS\n");
  return 2;
}
