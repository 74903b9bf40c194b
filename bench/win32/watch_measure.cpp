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
//   kavelin_watch_measure burst COUNT
//     With a trust rule for the helper, one launcher starts COUNT helpers that
//     end after 20 ms. Reports how many were judged, whether any was judged
//     twice or is left suspended, and how long after the last one ended the
//     watch held nothing any more.
//
//   kavelin_watch_measure idle SECONDS
//     The processor time of this process while the watch runs with nothing new
//     starting, beside a bare thread that only reads the process table at the
//     same period; and while it keeps one program held (its threads checked
//     every 10 ms).
#include <windows.h>
#include <mmsystem.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/file_version.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/win32_clock.h"
#include "platform/win32/win32_file_system.h"
#include "platform/win32/win32_processes.h"
#include "platform/win32/win32_system_paths.h"
#include "rules/rule_record.h"
#include "rules/rule_store.h"
#include "facts/cached_file_versions.h"
#include "facts/file_facts.h"
#include "watch/held_processes.h"
#include "watch/own_children.h"
#include "watch/helper/watch_helper_shared.h"
#include "watch/stall_relief.h"
#include "watch/watch_thread.h"
#include "watch/process_watch.h"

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

// <flavour>\bench\win32\kavelin_watch_measure.exe -> <flavour>\tests\watch\kavelin_watch_helper.exe
std::wstring HelperPath() { return Folder(Folder(Folder(OwnPath()))) + L"\\tests\\watch\\" + WATCH_HELPER_EXE; }

double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const auto index = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
  return values[std::min(index, values.size() - 1)];
}

void PrintSpread(const char* what, const std::vector<double>& values) {
  std::printf("  %-34s p50 %6.1f ms  p95 %6.1f ms  max %6.1f ms\n", what, Percentile(values, 0.5),
              Percentile(values, 0.95), Percentile(values, 1.0));
}

// The real process seam, noting when the first suspend of each process's
// threads returned (the moment its first thread stopped) and when the last
// resume did.
class ObservedProcesses final : public platform::Processes {
  class ObservedThread final : public platform::ThreadHandle {
   public:
    ObservedThread(ObservedProcesses& owner, std::uint32_t pid, std::unique_ptr<platform::ThreadHandle> real)
        : owner_(owner), pid_(pid), real_(std::move(real)) {}
    std::uint32_t Tid() const noexcept override { return real_->Tid(); }
    bool Suspend(std::uint32_t& previousCount) noexcept override {
      const bool done = real_->Suspend(previousCount);
      const std::lock_guard lock(owner_.mutex_);
      if (owner_.suspendedAt_.count(pid_) == 0) owner_.suspendedAt_[pid_] = Now();
      return done;
    }
    bool Resume(std::uint32_t& previousCount) noexcept override {
      const bool done = real_->Resume(previousCount);
      const std::lock_guard lock(owner_.mutex_);
      owner_.resumedAt_[pid_] = Now();
      return done;
    }
    bool SuspendCount(std::uint32_t& count) noexcept override { return real_->SuspendCount(count); }
    bool Ended() noexcept override { return real_->Ended(); }

   private:
    ObservedProcesses& owner_;
    std::uint32_t pid_;
    std::unique_ptr<platform::ThreadHandle> real_;
  };

  class ObservedHandle final : public platform::ProcessHandle {
   public:
    ObservedHandle(ObservedProcesses& owner, std::unique_ptr<platform::ProcessHandle> real)
        : owner_(owner), real_(std::move(real)) {}
    std::uint32_t Pid() const noexcept override { return real_->Pid(); }
    bool CreationTime(std::uint64_t& creationTime) noexcept override { return real_->CreationTime(creationTime); }
    bool OpenThreads(std::vector<std::unique_ptr<platform::ThreadHandle>>& threads) noexcept override {
      try {
        std::vector<std::unique_ptr<platform::ThreadHandle>> real;
        if (!real_->OpenThreads(real)) return false;
        std::vector<std::unique_ptr<platform::ThreadHandle>> observed;
        for (auto& thread : real)
          observed.push_back(std::make_unique<ObservedThread>(owner_, Pid(), std::move(thread)));
        threads.swap(observed);
        return true;
      } catch (...) {
        return false;
      }
    }
    bool Terminate(std::uint32_t exitCode) noexcept override { return real_->Terminate(exitCode); }
    bool Ended() noexcept override { return real_->Ended(); }

   private:
    ObservedProcesses& owner_;
    std::unique_ptr<platform::ProcessHandle> real_;
  };

 public:
  std::uint32_t CurrentProcessId() noexcept override { return real_.CurrentProcessId(); }
  std::uint64_t CurrentTime() noexcept override { return real_.CurrentTime(); }
  bool ListProcesses(std::vector<platform::ProcessEntry>& entries) noexcept override {
    return real_.ListProcesses(entries);
  }
  bool QueryParentPid(std::uint32_t pid, platform::NtStatus& status, std::uint32_t& parentPid) noexcept override {
    return real_.QueryParentPid(pid, status, parentPid);
  }
  bool QueryCreationTime(std::uint32_t pid, std::uint64_t& creationTime) noexcept override {
    return real_.QueryCreationTime(pid, creationTime);
  }
  bool QueryImageName(std::uint32_t pid, std::string& path) noexcept override {
    return real_.QueryImageName(pid, path);
  }
  bool QueryMainModulePath(std::uint32_t pid, std::string& path) noexcept override {
    return real_.QueryMainModulePath(pid, path);
  }
  bool ReadCommandLine(std::uint32_t pid, std::string& commandLine) noexcept override {
    return real_.ReadCommandLine(pid, commandLine);
  }
  std::unique_ptr<platform::ProcessHandle> Open(std::uint32_t pid) noexcept override {
    auto real = real_.Open(pid);
    if (!real) return nullptr;
    return std::make_unique<ObservedHandle>(*this, std::move(real));
  }
  std::int64_t SuspendTime(std::uint32_t pid) {
    const std::lock_guard lock(mutex_);
    const auto found = suspendedAt_.find(pid);
    return found == suspendedAt_.end() ? 0 : found->second;
  }
  std::int64_t ResumeTime(std::uint32_t pid) {
    const std::lock_guard lock(mutex_);
    const auto found = resumedAt_.find(pid);
    return found == resumedAt_.end() ? 0 : found->second;
  }

 private:
  std::mutex mutex_;
  std::map<std::uint32_t, std::int64_t> suspendedAt_;
  std::map<std::uint32_t, std::int64_t> resumedAt_;
  platform::win32::Win32Processes real_;
};

// The window thread's side, reduced to a record of what was decided and when.
struct Decided {
  WatchDecision::Kind What;
  std::uint32_t Pid;
  std::int64_t At;
  HoldId Hold;
};

// The watch as Kavelin runs it, in a scratch folder of its own.
struct Bench {
  std::wstring Folder;
  ObservedProcesses WatchProcesses;
  platform::win32::Win32SystemPaths Paths;
  platform::win32::Win32FileSystem Files;
  std::unique_ptr<platform::FileVersionInfo> PlatformVersions = platform::NewFileVersionInfo(Files);
  CachedFileVersions Versions{Files, *PlatformVersions};
  platform::win32::Win32Clock Clock;
  std::unique_ptr<RuleStore> Rules;
  HeldProcesses Held;
  OwnChildren Children;
  StallRelief Relief{Held};
  std::mutex Mutex;
  std::vector<Decided> Decided;
  WatchMailbox Mailbox{[] {}};
  // Takes the decisions as they are made, as the window thread would.
  class Sink final : public WatchSink {
   public:
    explicit Sink(Bench& bench) : bench_(bench) {}
    bool Decided(WatchDecision& decision) noexcept override {
      const std::lock_guard lock(bench_.Mutex);
      bench_.Decided.push_back({decision.What, decision.Process.Pid, Now(), decision.Process.Hold});
      return true;
    }

   private:
    Bench& bench_;
  } Sink{*this};
  std::unique_ptr<ProcessWatch> Watch;
  std::unique_ptr<WatchThread> Thread;

  explicit Bench(int ruleCount, bool trustHelper = false) {
    timeBeginPeriod(1);  // as Kavelin runs its timer while protection is on
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    Folder = std::wstring(temp) + L"kavelin-measure-" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(Folder.c_str(), nullptr);
    const std::string base = platform::win32::Narrow(Folder);
    WriteRules(base + "\\Trust.dat", ruleCount);
    Rules = std::make_unique<RuleStore>(Files, base + "\\Trust.dat");
    if (trustHelper) {
      RuleRecord rule;
      rule.Path.Assign(platform::win32::Narrow(HelperPath()));
      rule.Kind = static_cast<std::int32_t>(RuleKind::TrustedProgram);
      Rules->AppendRule(rule);
    }
    Watch = std::make_unique<ProcessWatch>(
        WatchServices{WatchProcesses, Paths, Files, Versions, Clock, *Rules, Held, Sink, Children},
        GetCurrentProcessId());
    Thread = std::make_unique<WatchThread>(*Watch, Relief, Mailbox, Held);
    if (!Thread->Start()) std::fprintf(stderr, "cannot start the watch thread\n");
  }
  ~Bench() {
    Thread.reset();
    timeEndPeriod(1);
    Held.ReleaseAll();
    SetFileAttributesW((Folder + L"\\Trust.dat").c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW((Folder + L"\\Trust.dat").c_str());
    RemoveDirectoryW(Folder.c_str());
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
    auto file = Files.Open(path, platform::FileAccess::Write, platform::FileCreation::CreateAlways);
    if (!file || !file->WriteAt(0, bytes)) std::fprintf(stderr, "cannot write %s\n", path.c_str());
  }

  // The hold of a process handed on as held, or 0.
  HoldId HoldOf(std::uint32_t pid) {
    const std::lock_guard lock(Mutex);
    for (const Decided& d : Decided) {
      if (d.Pid == pid) return d.Hold;
    }
    return 0;
  }

  // When pid was decided, or 0.
  std::int64_t DecidedAt(std::uint32_t pid) {
    const std::lock_guard lock(Mutex);
    for (const Decided& d : Decided) {
      if (d.Pid == pid) return d.At;
    }
    return 0;
  }
};

// Shared memory with the helpers, named after this process.
struct SharedMemory {
  std::wstring Name = L"KavelinMeasure-" + std::to_wstring(GetCurrentProcessId());
  HANDLE Mapping =
      CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(WatchHelperShared), Name.c_str());
  WatchHelperShared* Shared = static_cast<WatchHelperShared*>(MapViewOfFile(Mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0));
  ~SharedMemory() {
    UnmapViewOfFile(Shared);
    CloseHandle(Mapping);
  }
};

// Starts the helper with arguments; the process handle, or nullptr.
// Started as Kavelin starts a program of its own: recorded, so the watch lets
// it run unexamined.
HANDLE StartHelper(OwnChildren& children, const std::wstring& arguments) {
  std::wstring commandLine = L"\"" + HelperPath() + L"\" " + arguments;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(HelperPath().c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process)) {
    std::fprintf(stderr, "cannot start %ls\n", HelperPath().c_str());
    return nullptr;
  }
  CloseHandle(process.hThread);
  FILETIME created{}, exited{}, kernel{}, user{};
  if (GetProcessTimes(process.hProcess, &created, &exited, &kernel, &user)) {
    children.Started(process.dwProcessId,
                     (static_cast<std::uint64_t>(created.dwHighDateTime) << 32) | created.dwLowDateTime);
  }
  return process.hProcess;
}

void EndProcess(HANDLE process) {
  if (process == nullptr) return;
  TerminateProcess(process, 0);
  WaitForSingleObject(process, 5000);
  CloseHandle(process);
}

void EndPid(std::uint32_t pid) {
  if (pid == 0) return;
  EndProcess(OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid));
}

template <typename Done>
bool WaitFor(Done done, DWORD milliseconds) {
  const ULONGLONG deadline = GetTickCount64() + milliseconds;
  while (!done()) {
    if (GetTickCount64() >= deadline) return false;
    Sleep(1);
  }
  return true;
}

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

int MeasureBurst(int count) {
  Bench bench(0, true);
  bench.Thread->SwitchOn();
  platform::win32::Win32Processes processes;
  const std::int64_t start = Now();
  HANDLE launcher = StartHelper(bench.Children, L"--burst " + std::to_wstring(count));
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
    for (const Decided& d : bench.Decided) ++times[d.Pid];
  }
  int twice = 0;
  for (const auto& [pid, n] : times) twice += n > 1 ? 1 : 0;
  std::printf("burst of %d helpers that end after 20 ms, trusted (%.1f s from the first start to the last end)\n",
              count, Milliseconds(lastSeen - start) / 1000);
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
  if (mode == L"burst" && argc > 2) return kavelin::MeasureBurst(_wtoi(argv[2]));
  if (mode == L"idle" && argc > 2) return kavelin::MeasureIdle(_wtoi(argv[2]));
  std::fprintf(
      stderr, "usage: kavelin_watch_measure exposure LAUNCHES RULES | trusted LAUNCHES | burst COUNT | idle SECONDS\n");
  return 2;
}
