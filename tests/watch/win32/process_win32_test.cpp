// The process seam against real processes: a helper program next to this
// test executable is started, read, held, let go and killed; the test plays
// the helper's launcher too, resuming it with the handles CreateProcess gave.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "watch/helper/watch_helper_shared.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/win32_message_pump.h"
#include "platform/win32/win32_processes.h"
#include "platform/win32/win32_system_paths.h"
#include "watch/held_processes.h"
#include "watch/image_path.h"
#include "watch/process_facts.h"

// What any program may call on a process it can open for suspending and resuming.
extern "C" LONG NTAPI NtResumeProcess(HANDLE process);

namespace kavelin {
namespace {

using platform::win32::Narrow;
using platform::win32::Widen;
using namespace std::chrono_literals;

std::wstring HelperPath() {
  wchar_t self[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring path = self;
  return path.substr(0, path.find_last_of(L'\\') + 1) + WATCH_HELPER_EXE;
}

// A named piece of shared memory the helper counts in.
class SharedCounter {
 public:
  SharedCounter() {
    static int serial = 0;
    name_ = L"KavelinWatchTest-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++serial);
    mapping_ =
        CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(WatchHelperShared), name_.c_str());
    view_ = static_cast<WatchHelperShared*>(MapViewOfFile(mapping_, FILE_MAP_ALL_ACCESS, 0, 0, 0));
  }
  ~SharedCounter() {
    UnmapViewOfFile(view_);
    CloseHandle(mapping_);
  }
  [[nodiscard]] const std::wstring& Name() const { return name_; }
  [[nodiscard]] std::int64_t Count() const { return view_->Counter; }
  // Waits until the count passes from, up to a generous limit; the count then.
  std::int64_t WaitForCountAbove(std::int64_t from) const {
    for (int i = 0; i < 1000 && Count() <= from; ++i) std::this_thread::sleep_for(5ms);
    return Count();
  }

 private:
  std::wstring name_;
  HANDLE mapping_ = nullptr;
  WatchHelperShared* view_ = nullptr;
};

// The helper, started by this test with the given arguments (suspended when
// asked), its launcher keeping the thread handle; killed at the end.
class Helper {
 public:
  explicit Helper(const std::wstring& arguments, bool suspended = false) {
    commandLine_ = L"\"" + HelperPath() + L"\" " + arguments;
    std::wstring writable = commandLine_;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(HelperPath().c_str(), writable.data(), nullptr, nullptr, FALSE,
                        suspended ? CREATE_SUSPENDED : 0, nullptr, nullptr, &startup, &info)) {
      ADD_FAILURE() << "cannot start the helper, error " << GetLastError();
      return;
    }
    thread_ = info.hThread;
    process_ = info.hProcess;
    pid_ = info.dwProcessId;
  }
  ~Helper() {
    if (thread_ != nullptr) CloseHandle(thread_);
    if (process_ == nullptr) return;
    if (WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) TerminateProcess(process_, 99);
    CloseHandle(process_);
  }
  Helper(const Helper&) = delete;
  Helper& operator=(const Helper&) = delete;
  [[nodiscard]] std::uint32_t Pid() const { return pid_; }
  [[nodiscard]] HANDLE Handle() const { return process_; }
  // The handle of its first thread, as CreateProcess gave it to the launcher.
  [[nodiscard]] HANDLE Thread() const { return thread_; }
  [[nodiscard]] std::string CommandLine() const { return Narrow(commandLine_); }
  // Its first thread's suspend count, asked the way any launcher can.
  [[nodiscard]] DWORD ThreadSuspendCount() const {
    const DWORD count = SuspendThread(thread_);
    ResumeThread(thread_);
    return count;
  }
  // The exit code once it has ended, STILL_ACTIVE when it runs on for 10 s.
  DWORD WaitForExit() const {
    WaitForSingleObject(process_, 10000);
    DWORD code = 0;
    GetExitCodeProcess(process_, &code);
    return code;
  }

 private:
  std::wstring commandLine_;
  HANDLE thread_ = nullptr;
  HANDLE process_ = nullptr;
  std::uint32_t pid_ = 0;
};

// The stall relief's thread as Kavelin runs it: the holds kept every 10 ms.
class Keeper {
 public:
  explicit Keeper(HeldProcesses& held)
      : thread_([this, &held] {
          while (!stop_) {
            if (held.KeepHeld()) ++found_;
            std::this_thread::sleep_for(10ms);
          }
        }) {}
  ~Keeper() {
    stop_ = true;
    thread_.join();
  }
  Keeper(const Keeper&) = delete;
  Keeper& operator=(const Keeper&) = delete;
  // The holds found running for the first time.
  [[nodiscard]] int Found() const { return found_; }

 private:
  std::atomic<bool> stop_{false};
  std::atomic<int> found_{0};
  std::thread thread_;
};

struct ProcessWin32Test : testing::Test {
  platform::win32::Win32Processes Processes;
  platform::win32::Win32SystemPaths Paths;
  platform::win32::Win32MessagePump Pump;

  // Under Wine a new process registers its image and its parameters only once
  // it has started up; the watch reads the command line after the path, and
  // so do the tests.
  std::string WaitForStart(std::uint32_t pid) { return WaitForImagePath(Processes, Paths, Pump, pid); }
  // The command line once the process has set it up: under Wine its image is
  // named before its parameters are written (they read as empty meanwhile),
  // and under load that can take a while.
  std::string CommandLineOnceSet(std::uint32_t pid) {
    const auto end = std::chrono::steady_clock::now() + 10s;
    std::string line = GetProcessCommandLine(Processes, pid);
    while ((line.empty() || line == "(n/a)") && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(10ms);
      line = GetProcessCommandLine(Processes, pid);
    }
    return line;
  }
};

TEST_F(ProcessWin32Test, ListsAFreshHelperWithItsParentCreationTimeAndImagePath) {
  const Helper helper(L"--sleep 20000");
  EXPECT_EQ(WaitForStart(helper.Pid()), ToLongPath(Paths, Narrow(HelperPath())));
  EXPECT_EQ(GetParentPid(Processes, helper.Pid()), static_cast<std::int32_t>(GetCurrentProcessId()));

  // The table names it by PID and creation time, as GetProcessTimes does.
  std::vector<platform::ProcessEntry> table;
  ASSERT_TRUE(Processes.ListProcesses(table));
  FILETIME created{}, exited{}, kernel{}, user{};
  ASSERT_TRUE(GetProcessTimes(helper.Handle(), &created, &exited, &kernel, &user));
  const auto entry = std::find_if(table.begin(), table.end(), [&](const auto& e) { return e.Pid == helper.Pid(); });
  ASSERT_NE(entry, table.end());
  EXPECT_EQ(entry->ParentPid, GetCurrentProcessId());
  EXPECT_EQ(entry->CreationTime, (std::uint64_t{created.dwHighDateTime} << 32) | created.dwLowDateTime);

  EXPECT_EQ(GetProcessImagePath(Processes, Paths, 0x7FFFFFF0), "(n/a)");
}

TEST_F(ProcessWin32Test, ReadsTheCommandLineInCodePage936CutAt512Bytes) {
  const Helper chinese(L"--sleep 20000 参数 \"文件 名\"");
  ASSERT_NE(WaitForStart(chinese.Pid()), "(n/a)");
  EXPECT_EQ(CommandLineOnceSet(chinese.Pid()), chinese.CommandLine());

  const Helper longOne(L"--sleep 20000 --pad " + std::wstring(600, L'x'));
  ASSERT_NE(WaitForStart(longOne.Pid()), "(n/a)");
  const std::string full = longOne.CommandLine();
  ASSERT_GT(full.size(), 600u);
  EXPECT_EQ(CommandLineOnceSet(longOne.Pid()), full.substr(0, 512));

  EXPECT_EQ(GetProcessCommandLine(Processes, 0x7FFFFFF0), "");
}

TEST_F(ProcessWin32Test, AHandleStopsAndRestartsTheThreadsOfTheVeryProcessItWasOpenedOnAndEndsIt) {
  const SharedCounter counter;
  const Helper helper(L"--map " + counter.Name() + L" --count");
  ASSERT_GT(counter.WaitForCountAbove(0), 0);
  const auto handle = Processes.Open(helper.Pid());
  ASSERT_NE(handle, nullptr);
  std::uint64_t created = 0;
  ASSERT_TRUE(handle->CreationTime(created));
  std::uint64_t listed = 0;
  ASSERT_TRUE(Processes.QueryCreationTime(helper.Pid(), listed));
  EXPECT_EQ(created, listed);

  std::vector<std::unique_ptr<platform::ThreadHandle>> threads;
  bool allOpened = false;
  ASSERT_TRUE(handle->OpenThreads(threads, allOpened));
  EXPECT_TRUE(allOpened);
  ASSERT_FALSE(threads.empty());
  EXPECT_TRUE(std::any_of(threads.begin(), threads.end(),
                          [&](const auto& t) { return t->Tid() == GetThreadId(helper.Thread()); }));
  for (const auto& thread : threads) {
    std::uint32_t previous = 99;
    ASSERT_TRUE(thread->Suspend(previous));
    EXPECT_EQ(previous, 0u);
    std::uint32_t count = 0;
    ASSERT_TRUE(thread->SuspendCount(count));
    EXPECT_EQ(count, 1u);
  }
  std::this_thread::sleep_for(50ms);  // let the threads come to a halt
  const std::int64_t stopped = counter.Count();
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(counter.Count(), stopped);
  for (const auto& thread : threads) {
    std::uint32_t previous = 0;
    ASSERT_TRUE(thread->Resume(previous));
    EXPECT_EQ(previous, 1u);
  }
  EXPECT_GT(counter.WaitForCountAbove(stopped), stopped);

  EXPECT_FALSE(handle->Ended());
  EXPECT_TRUE(handle->Terminate(0));
  EXPECT_TRUE(handle->Ended());
  EXPECT_EQ(helper.WaitForExit(), 0u);
  EXPECT_TRUE(threads.front()->Ended());
  // Ended already: still "ended", and nothing else is touched.
  EXPECT_TRUE(handle->Terminate(0));
  EXPECT_EQ(Processes.Open(0x7FFFFFF0), nullptr);
}

TEST_F(ProcessWin32Test, AHeldAndReleasedHelperEndsWithItsOwnExitCode) {
  const Helper helper(L"--sleep 300 --exit 7");
  HeldProcesses held;
  const HoldId id = held.Hold(Processes.Open(helper.Pid()), {helper.Pid(), 0});
  ASSERT_NE(id, 0u);
  std::this_thread::sleep_for(100ms);
  held.Release(id);
  EXPECT_EQ(helper.WaitForExit(), 7u);
}

// The launcher resumes the held helper's first thread 20 times over a second
// and the whole process 5 times: the helper's own count stands still, and
// once released it runs as if it had never been held.
TEST_F(ProcessWin32Test, AHeldProcessStaysStoppedWhateverItsLauncherResumes) {
  const SharedCounter counter;
  const Helper helper(L"--map " + counter.Name() + L" --count");
  ASSERT_GT(counter.WaitForCountAbove(0), 0);
  HeldProcesses held;
  const HoldId id = held.Hold(Processes.Open(helper.Pid()), {helper.Pid(), 0});
  ASSERT_NE(id, 0u);
  std::int64_t ran = 0;
  {
    const Keeper keeper(held);
    std::this_thread::sleep_for(50ms);
    const std::int64_t stopped = counter.Count();
    // Fewer times than would get it ended for being let run (the e2e tests
    // show that).
    ResumeThread(helper.Thread());
    std::this_thread::sleep_for(50ms);
    NtResumeProcess(helper.Handle());
    std::this_thread::sleep_for(150ms);
    ran = counter.Count() - stopped;
    EXPECT_EQ(keeper.Found(), 0);  // never found running: it never was
  }
  std::printf("[ measure  ] held helper's own count while its launcher resumed it twice: %lld\n",
              static_cast<long long>(ran));
  EXPECT_EQ(ran, 0);
  EXPECT_TRUE(held.IsHeld(id));

  held.Release(id);
  EXPECT_EQ(helper.ThreadSuspendCount(), 0u);  // as its launcher left it
  const std::int64_t released = counter.Count();
  EXPECT_GT(counter.WaitForCountAbove(released), released);
}

// More resumes at once than Kavelin's part: the helper runs until the next
// check, which stops it again and finds it running, once.
TEST_F(ProcessWin32Test, ABurstOfResumesPastTheMarginIsStoppedAgainWithinACheck) {
  const SharedCounter counter;
  const Helper helper(L"--map " + counter.Name() + L" --count");
  ASSERT_GT(counter.WaitForCountAbove(0), 0);
  HeldProcesses held;
  const HoldId id = held.Hold(Processes.Open(helper.Pid()), {helper.Pid(), 0});
  ASSERT_NE(id, 0u);
  const Keeper keeper(held);
  std::this_thread::sleep_for(50ms);
  const std::int64_t stopped = counter.Count();
  for (DWORD i = 0; i < ThreadHold::kMargin + 4; ++i) ResumeThread(helper.Thread());
  std::this_thread::sleep_for(200ms);
  const std::int64_t afterBurst = counter.Count();
  std::this_thread::sleep_for(200ms);
  std::printf("[ measure  ] helper's own count after a burst of %u resumes: %lld\n", ThreadHold::kMargin + 4,
              static_cast<long long>(afterBurst - stopped));
  EXPECT_EQ(counter.Count(), afterBurst);  // stopped again
  EXPECT_EQ(keeper.Found(), 1);
  EXPECT_TRUE(held.IsHeld(id));
  held.Release(id);
  EXPECT_EQ(helper.ThreadSuspendCount(), 0u);
}

// A program its launcher created suspended: the launcher's own suspend is
// its launcher's, before, during and after the hold.
TEST_F(ProcessWin32Test, AProgramCreatedSuspendedKeepsItsLaunchersSuspendThroughTheHold) {
  for (const bool launcherResumes : {true, false}) {
    const SharedCounter counter;
    const Helper helper(L"--map " + counter.Name() + L" --count", /*suspended=*/true);
    HeldProcesses held;
    const HoldId id = held.Hold(Processes.Open(helper.Pid()), {helper.Pid(), 0});
    ASSERT_NE(id, 0u);
    EXPECT_EQ(helper.ThreadSuspendCount(), 1u + ThreadHold::kMargin);
    if (launcherResumes) {
      ResumeThread(helper.Thread());
      std::this_thread::sleep_for(300ms);
      EXPECT_EQ(counter.Count(), 0) << "ran while held";
    }
    held.Release(id);
    EXPECT_EQ(helper.ThreadSuspendCount(), launcherResumes ? 0u : 1u);
    if (launcherResumes) {
      EXPECT_GT(counter.WaitForCountAbove(0), 0);
    } else {
      std::this_thread::sleep_for(300ms);
      EXPECT_EQ(counter.Count(), 0);  // its launcher has not let it run yet
      ResumeThread(helper.Thread());
      EXPECT_GT(counter.WaitForCountAbove(0), 0);
    }
  }
}

TEST_F(ProcessWin32Test, SystemRootAndShortPathsBecomeTheLongWindowsPath) {
  const std::string windows = GetWindowsDir(Paths);
  ASSERT_FALSE(windows.empty());
  EXPECT_EQ(NormalizeImagePath(Paths, "\\SystemRoot\\system32\\kernel32.dll"),
            ToLongPath(Paths, windows + "\\system32\\kernel32.dll"));
  EXPECT_FALSE(GetSystemDir(Paths).empty());

  wchar_t shortPath[MAX_PATH] = {};
  if (GetShortPathNameW(HelperPath().c_str(), shortPath, MAX_PATH) && HelperPath() != shortPath) {
    EXPECT_EQ(ToLongPath(Paths, Narrow(shortPath)), ToLongPath(Paths, Narrow(HelperPath())));
  }
  EXPECT_EQ(ToLongPath(Paths, "C:\\no\\such\\file.exe"), "C:\\no\\such\\file.exe");
}

}  // namespace
}  // namespace kavelin
