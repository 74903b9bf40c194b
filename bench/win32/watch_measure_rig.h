/*
 * Runs the real watch against the real Win32 process calls and timestamps what it does to each
 * process. ObservedProcesses forwards every call to Win32Processes, but wraps each opened process
 * and its threads so that suspends and resumes are stamped per PID in maps guarded by one mutex.
 * Bench builds a scratch Trust.dat and rule store, wires the watch to that seam and to a sink that
 * records each decision, and starts the watch thread; callers still switch it on. Helpers started
 * through StartHelperAt are registered with OwnChildren, report through a SharedMemory block, and
 * are ended with EndProcess or EndPid.
 */
#pragma once
// The measuring rig of kavelin_watch_measure: the watch as Kavelin runs it
// over the real process seam (noting when each process was suspended and
// resumed), the shared memory the helpers count in, and starting and ending
// the helper.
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

#include "app/win32/thread_platforms.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/win32_clock.h"
#include "platform/win32/win32_file_system.h"
#include "platform/win32/win32_processes.h"
#include "platform/win32/win32_system_paths.h"
#include "rules/rule_record.h"
#include "rules/rule_store.h"
#include "facts/file_facts.h"
#include "watch/held_processes.h"
#include "watch/own_children.h"
#include "watch/helper/watch_helper_shared.h"
#include "watch/stall_relief.h"
#include "watch/watch_thread.h"
#include "watch/process_watch.h"

namespace kavelin::measure {

// Raw performance-counter ticks, not milliseconds; only differences mean anything, and 0 stands
// for "no stamp" in the maps below.
inline std::int64_t Now() {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return now.QuadPart;
}

// Converts a tick count, usually a difference of two Now values, to milliseconds: 30000 ticks at a
// 10 MHz counter give 3.0 ms.
inline double Milliseconds(std::int64_t ticks) {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  return 1000.0 * static_cast<double>(ticks) / static_cast<double>(frequency.QuadPart);
}

// Everything before the last backslash: "C:\a\b.exe" gives "C:\a". With no backslash, find_last_of
// gives npos and the whole path is returned.
inline std::wstring Folder(const std::wstring& path) { return path.substr(0, path.find_last_of(L'\\')); }

inline std::wstring OwnPath() {
  wchar_t self[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  return self;
}

// <flavour>\bench\win32\kavelin_watch_measure.exe -> <flavour>\tests\watch\kavelin_watch_helper.exe
inline std::wstring HelperPath() { return Folder(Folder(Folder(OwnPath()))) + L"\\tests\\watch\\" + WATCH_HELPER_EXE; }

// Rounds to the nearest rank over the sorted copy. With 10 values, p 0.95 gives index 9.05,
// truncated to 9 (the maximum), and p 0.5 gives index 5. An empty vector gives 0.
inline double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const auto index = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
  return values[std::min(index, values.size() - 1)];
}

inline void PrintSpread(const char* what, const std::vector<double>& values) {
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
    // Stamps the first suspend of the PID only, even across handles and later resumes, and stamps
    // it whether or not the real suspend succeeded.
    bool Suspend(std::uint32_t& previousCount) noexcept override {
      const bool done = real_->Suspend(previousCount);
      const std::lock_guard lock(owner_.mutex_);
      if (owner_.suspendedAt_.count(pid_) == 0) owner_.suspendedAt_[pid_] = Now();
      return done;
    }
    bool Resume(std::uint32_t& previousCount) noexcept override {
      // Each resume overwrites the stamp, so ResumeTime reports the last one.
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
    // Builds into a local vector and swaps only on success, so threads is untouched on failure;
    // the catch keeps allocation failures inside this noexcept override.
    bool OpenThreads(std::vector<std::unique_ptr<platform::ThreadHandle>>& threads, bool& allOpened) noexcept override {
      try {
        std::vector<std::unique_ptr<platform::ThreadHandle>> real;
        if (!real_->OpenThreads(real, allOpened)) return false;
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
    bool RequestEnd(std::uint32_t exitCode) noexcept override { return real_->RequestEnd(exitCode); }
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
  platform::ImageMatch MatchImage(std::uint32_t pid, platform::File& file) noexcept override {
    return real_.MatchImage(pid, file);
  }
  // The only override that adds behaviour: a successful open is wrapped so that its threads are
  // observed; a failed one stays null.
  std::unique_ptr<platform::ProcessHandle> Open(std::uint32_t pid) noexcept override {
    auto real = real_.Open(pid);
    if (!real) return nullptr;
    return std::make_unique<ObservedHandle>(*this, std::move(real));
  }
  // 0 means the PID was never suspended through this seam; callers poll it as "not held yet".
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
  // Guards both maps, which the watch thread writes while the measuring thread reads them.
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
  // The hold handed on with the decision, which HoldOf returns so callers can forget or release
  // it.
  HoldId Hold;
};

// The watch as Kavelin runs it, in a scratch folder of its own.
struct Bench {
  std::wstring ScratchFolder;
  ObservedProcesses WatchProcesses;
  platform::win32::Win32SystemPaths Paths;
  platform::win32::Win32FileSystem Files;
  platform::win32::Win32Clock Clock;
  std::unique_ptr<RuleStore> Rules;
  HeldProcesses Held;
  OwnChildren Children;
  // Built from Held, so Held must stay declared before it.
  StallRelief Relief{Held};
  std::mutex Mutex;
  std::vector<Decided> Decisions;
  WatchMailbox Mailbox{[] {}};
  // Takes the decisions as they are made, as the window thread would.
  class DecisionSink final : public WatchSink {
   public:
    explicit DecisionSink(Bench& bench) : bench_(bench) {}
    // Stamps with Now, the same clock as the suspend stamps, so the two can be subtracted.
    bool Decided(WatchDecision& decision) noexcept override {
      const std::lock_guard lock(bench_.Mutex);
      bench_.Decisions.push_back({decision.What, decision.Process.Pid, Now(), decision.Process.Hold});
      return true;
    }

   private:
    Bench& bench_;
  } Sink{*this};
  // The program files read on threads of their own, as Kavelin reads them.
  FileReadWorkers Readers{[] { return std::make_unique<app::win32::ReaderPlatform>(); }};
  IdentityProbe Identities{[] { return std::make_shared<platform::win32::Win32FileSystem>(); }};
  std::unique_ptr<ProcessWatch> Watch;
  std::unique_ptr<WatchThread> Thread;

  // Trust.dat is written before the RuleStore opens it, and the helper's rule is appended
  // afterwards with a path and no hash. The thread starts here, but the watch stays idle until
  // SwitchOn.
  explicit Bench(int ruleCount, bool trustHelper = false) {
    timeBeginPeriod(1);  // as Kavelin runs its timer while protection is on
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    // Named by process ID, so Benches made one after another in a process reuse the same folder;
    // each destructor removes it.
    ScratchFolder = std::wstring(temp) + L"kavelin-measure-" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(ScratchFolder.c_str(), nullptr);
    const std::string base = platform::win32::Narrow(ScratchFolder);
    WriteRules(base + "\\Trust.dat", ruleCount);
    Rules = std::make_unique<RuleStore>(Files, base + "\\Trust.dat");
    if (trustHelper) {
      RuleRecord rule;
      rule.Path.Assign(platform::win32::Narrow(HelperPath()));
      rule.Kind = static_cast<std::int32_t>(RuleKind::TrustedProgram);
      Rules->AppendRule(rule);
    }
    Watch = std::make_unique<ProcessWatch>(
        WatchServices{WatchProcesses, Paths, Identities, Readers, Clock, *Rules, Held, Sink, Children},
        GetCurrentProcessId());
    Thread = std::make_unique<WatchThread>(*Watch, Relief, Mailbox, Held);
    if (!Thread->Start()) std::fprintf(stderr, "cannot start the watch thread\n");
  }
  ~Bench() {
    // The watch thread is ended before the holds are released, so nothing new is held after
    // ReleaseAll.
    Thread.reset();
    timeEndPeriod(1);
    Held.ReleaseAll();
    // Normal attributes first, as DeleteFileW refuses read-only files; RemoveDirectoryW then
    // succeeds only if the folder is empty.
    SetFileAttributesW((ScratchFolder + L"\\Trust.dat").c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW((ScratchFolder + L"\\Trust.dat").c_str());
    RemoveDirectoryW(ScratchFolder.c_str());
  }

  // Rules that match no file: trusted programs and parents with made-up hashes.
  void WriteRules(const std::string& path, int count) {
    std::vector<std::byte> bytes;
    bytes.reserve(static_cast<std::size_t>(count) * kRuleRecordSize);
    for (int i = 0; i < count; ++i) {
      RuleRecord rule;
      rule.Path.Assign("C:\\Rules\\program" + std::to_string(i) + ".exe");
      char hash[33];
      // Four 8-digit hex fields make 32 characters plus the terminator. For i 1: 00000001,
      // 00001EEF (7919), 5A5A5A5B and FFFFFFFE.
      std::snprintf(hash, sizeof hash, "%08X%08X%08X%08X", i, i * 7919, i ^ 0x5A5A5A5A, ~i);
      rule.Hash.Assign(hash);
      // Kinds alternate 0 and 1.
      rule.Kind = i % 2;
      const RuleRecordBytes record = EncodeRuleRecord(rule);
      bytes.insert(bytes.end(), record.begin(), record.end());
    }
    // CreateAlways truncates any earlier file; a failure is only reported, and the rule store then
    // opens whatever is there.
    auto file = Files.Open(path, platform::FileAccess::Write, platform::FileCreation::CreateAlways);
    if (!file || !file->WriteAt(0, bytes)) std::fprintf(stderr, "cannot write %s\n", path.c_str());
  }

  // The hold of a process handed on as held, or 0.
  HoldId HoldOf(std::uint32_t pid) {
    // Linear scan returning the first decision for the PID, so a PID decided twice gives its
    // earlier hold.
    const std::lock_guard lock(Mutex);
    for (const Decided& d : Decisions) {
      if (d.Pid == pid) return d.Hold;
    }
    return 0;
  }

  // When pid was decided, or 0.
  std::int64_t DecidedAt(std::uint32_t pid) {
    // Same first-match scan as HoldOf; 0 is the "not decided yet" value the WaitFor loops test.
    const std::lock_guard lock(Mutex);
    for (const Decided& d : Decisions) {
      if (d.Pid == pid) return d.At;
    }
    return 0;
  }
};

// Shared memory with the helpers, named after this process.
struct SharedMemory {
  std::wstring Name = L"KavelinMeasure-" + std::to_wstring(GetCurrentProcessId());
  // Backed by the paging file and sized to one WatchHelperShared; a view size of 0 maps the whole
  // object.
  HANDLE Mapping =
      CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(WatchHelperShared), Name.c_str());
  WatchHelperShared* Shared = static_cast<WatchHelperShared*>(MapViewOfFile(Mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0));
  // Unmaps before closing the mapping handle, the reverse of creation.
  ~SharedMemory() {
    UnmapViewOfFile(Shared);
    CloseHandle(Mapping);
  }
};

// Starts the helper with arguments; the process handle, or nullptr.
// Started as Kavelin starts a program of its own: recorded, so the watch lets
// it run unexamined.
// The helper, or a copy of it at path, started as this program's own child.
inline HANDLE StartHelperAt(OwnChildren& children, const std::wstring& path, const std::wstring& arguments) {
  // The path is quoted so spaces survive. CreateProcessW may write into the command-line buffer,
  // so a mutable string's data() is passed.
  std::wstring commandLine = L"\"" + path + L"\" " + arguments;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process)) {
    std::fprintf(stderr, "cannot start %ls\n", path.c_str());
    return nullptr;
  }
  // Only the process handle is kept; the caller owns it and EndProcess closes it.
  CloseHandle(process.hThread);
  FILETIME created{}, exited{}, kernel{}, user{};
  if (GetProcessTimes(process.hProcess, &created, &exited, &kernel, &user)) {
    // PID and creation time together identify the child, so a later process that reuses the PID is
    // not taken for it; if GetProcessTimes fails, the child is not recorded.
    children.Started(process.dwProcessId,
                     (static_cast<std::uint64_t>(created.dwHighDateTime) << 32) | created.dwLowDateTime);
  }
  return process.hProcess;
}

inline HANDLE StartHelper(OwnChildren& children, const std::wstring& arguments) {
  return StartHelperAt(children, HelperPath(), arguments);
}

// Ignores null, kills, then waits up to 5 s for the exit before closing the handle.
inline void EndProcess(HANDLE process) {
  if (process == nullptr) return;
  TerminateProcess(process, 0);
  WaitForSingleObject(process, 5000);
  CloseHandle(process);
}

inline void EndPid(std::uint32_t pid) {
  if (pid == 0) return;
  // Skips PID 0; if OpenProcess fails, the null result is ignored by EndProcess.
  EndProcess(OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid));
}

template <typename Done>
inline bool WaitFor(Done done, DWORD milliseconds) {
  // Checks done about every millisecond; true as soon as it holds, false once the tick count
  // reaches the deadline. done always runs at least once.
  const ULONGLONG deadline = GetTickCount64() + milliseconds;
  while (!done()) {
    if (GetTickCount64() >= deadline) return false;
    Sleep(1);
  }
  return true;
}

}  // namespace kavelin::measure
