// Ways around the hold, tried against the real Kavelin.exe as a program of
// the same user would try them (naming Kavelin as the parent of what it
// starts is a row of the decision table): running a file whose name the Win32 layer reads as another's, and
// resuming the held program with the thread handle its launcher was given.
// Kavelin's own "定位" still opens Explorer without being asked about.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "kavelin_driver.h"
#include "log/log_record.h"
#include "platform/win32/wide_text.h"
#include "prompt_case.h"
#include "prompt_rig.h"
#include "support/record_files.h"

namespace kavelin::e2e {
namespace {

using platform::win32::Narrow;

using HoldBypassTest = PromptCase;

// The launcher resumes the held program's first thread once every 50 ms
// while its prompt is open: fewer resumes than Kavelin's part, so it never
// runs; but Kavelin's part keeps dropping, so it is ended without waiting for
// the user, told, and its prompt closed.
TEST_F(HoldBypassTest, ALauncherResumingTheHeldProgramAgainAndAgainGetsItEndedUnrun) {
  ASSERT_TRUE(StartKavelin());
  const KavelinProcess& kavelin = Kavelin();
  HelperRun run(helper_, L"--count");
  ASSERT_TRUE(run.Started());
  const HWND window = WaitForPromptOf(kavelin, helper_, run.Pid());
  ASSERT_NE(window, nullptr);
  const std::int64_t before = run.Counter();
  for (int i = 0; i < 20 && !run.Ended(0ms); ++i) {
    ::ResumeThread(run.Thread());
    std::this_thread::sleep_for(50ms);
  }
  const std::int64_t ran = run.Counter() - before;
  std::printf("[ measure  ] held program's own count over single resumes by its launcher: %lld\n",
              static_cast<long long>(ran));
  EXPECT_EQ(ran, 0);
  EXPECT_TRUE(run.Ended(5s));
  EXPECT_TRUE(PromptCloses(kavelin));
  EXPECT_TRUE(WaitUntil([&] { return !Logged().empty(); }, 5s));
  const auto logged = Logged();
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_EQ(logged[0].Mode, LogMode::AutoEndedResumed);
  EXPECT_EQ(logged[0].ImagePath.Read(), Narrow(helper_.Path()));
}

// More resumes at once than Kavelin's part: the program runs until Kavelin's
// next check, is stopped again, and the user is told; the prompt still
// decides. The second time it is ended, told, and its prompt closed.
TEST_F(HoldBypassTest, AHeldProgramResumedPastKavelinsPartIsStoppedAgainOnceAndEndedTheSecondTime) {
  ASSERT_TRUE(StartKavelin());
  const KavelinProcess& kavelin = Kavelin();
  HelperRun run(helper_, L"--count");
  ASSERT_TRUE(run.Started());
  const HWND window = WaitForPromptOf(kavelin, helper_, run.Pid());
  ASSERT_NE(window, nullptr);
  const std::int64_t before = run.Counter();
  for (int i = 0; i < 30; ++i) ::ResumeThread(run.Thread());
  std::this_thread::sleep_for(300ms);
  std::printf("[ measure  ] held program's own count after a burst of 30 resumes: %lld\n",
              static_cast<long long>(run.Counter() - before));
  EXPECT_FALSE(run.Counting());  // stopped again
  EXPECT_TRUE(WaitUntil([&] { return !Logged().empty(); }, 5s));
  auto logged = Logged();
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_EQ(logged[0].Mode, LogMode::AutoFoundRunning);
  EXPECT_EQ(logged[0].ImagePath.Read(), Narrow(helper_.Path()));
  EXPECT_EQ(VisiblePrompt(kavelin), window);

  for (int i = 0; i < 30; ++i) ::ResumeThread(run.Thread());
  EXPECT_TRUE(run.Ended(5s));
  EXPECT_TRUE(PromptCloses(kavelin));
  EXPECT_TRUE(WaitUntil([&] { return Logged().size() == 2; }, 5s));
  logged = Logged();
  ASSERT_EQ(logged.size(), 2u);
  EXPECT_EQ(logged[1].Mode, LogMode::AutoEndedResumed);
}

// A launcher that resumes its held program in a tight loop for 2 s, as fast
// as it can: the program gets at most two checks' time of running (about
// 20 ms of its 1 ms count) before Kavelin ends it and says so.
TEST_F(HoldBypassTest, ALauncherResumingInATightLoopGetsItsProgramEndedWithinTwoChecks) {
  ASSERT_TRUE(StartKavelin());
  const KavelinProcess& kavelin = Kavelin();
  HelperRun run(helper_, L"--count");
  ASSERT_TRUE(run.Started());
  const HWND window = WaitForPromptOf(kavelin, helper_, run.Pid());
  ASSERT_NE(window, nullptr);
  const std::int64_t before = run.Counter();
  const auto until = std::chrono::steady_clock::now() + 2s;
  while (std::chrono::steady_clock::now() < until) ::ResumeThread(run.Thread());
  const std::int64_t ran = run.Counter() - before;
  std::printf("[ measure  ] held program's own count over 2 s of resumes in a tight loop: %lld\n",
              static_cast<long long>(ran));
  EXPECT_LE(ran, 20);
  EXPECT_TRUE(run.Ended(5s));
  EXPECT_TRUE(PromptCloses(kavelin));
  EXPECT_TRUE(WaitUntil([&] { return !Logged().empty(); }, 5s));
  const auto logged = Logged();
  ASSERT_FALSE(logged.empty());
  EXPECT_EQ(logged.back().Mode, LogMode::AutoEndedResumed);
}

// A launcher that creates the program suspended and resumes it once it is
// presented: still held, presented once, and allowed it runs.
TEST_F(HoldBypassTest, AProgramCreatedSuspendedAndResumedByItsLauncherIsStillHeldOnce) {
  ASSERT_TRUE(StartKavelin());
  const KavelinProcess& kavelin = Kavelin();
  HelperRun run(helper_, L"--count", 0, /*suspended=*/true);
  ASSERT_TRUE(run.Started());
  const HWND window = WaitForPromptOf(kavelin, helper_, run.Pid());
  ASSERT_NE(window, nullptr);
  ::ResumeThread(run.Thread());  // its launcher lets it start
  EXPECT_FALSE(run.Counting());
  EXPECT_EQ(run.Counter(), 0);  // its own code has not run
  PromptWindow(window).Decide(L"允许");
  EXPECT_TRUE(PromptCloses(kavelin));
  // Let go, it counts again once the resume has reached it (a moment under load).
  EXPECT_TRUE(WaitUntil([&] { return run.Counting(); }, 5s));
  EXPECT_EQ(run.ThreadSuspendCount(), 0u);
  std::this_thread::sleep_for(500ms);
  EXPECT_EQ(VisiblePrompt(kavelin), nullptr);  // presented once
  const auto logged = Logged();
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_EQ(logged[0].Mode, LogMode::UserAllow);
}

// A launcher that gives the program's thread an empty DACL: Kavelin (without
// the debug privilege, as under Wine) cannot open that thread, so it cannot
// hold the program, and says so instead of presenting it as held.
TEST_F(HoldBypassTest, AProgramWhoseThreadKavelinCannotOpenIsToldAsNotHeld) {
  ASSERT_TRUE(StartKavelin());
  const KavelinProcess& kavelin = Kavelin();
  SECURITY_DESCRIPTOR descriptor{};
  ACL empty{};
  ASSERT_TRUE(::InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION));
  ASSERT_TRUE(::InitializeAcl(&empty, sizeof empty, ACL_REVISION));
  ASSERT_TRUE(::SetSecurityDescriptorDacl(&descriptor, TRUE, &empty, FALSE));
  SECURITY_ATTRIBUTES closed{sizeof closed, &descriptor, FALSE};
  HelperRun run(helper_, L"--count", 0, false, &closed);
  ASSERT_TRUE(run.Started());
  ASSERT_EQ(::OpenThread(THREAD_SUSPEND_RESUME, FALSE, ::GetThreadId(run.Thread())), nullptr);  // closed to others
  EXPECT_TRUE(WaitUntil([&] { return !Logged().empty(); }, 5s));
  const auto logged = Logged();
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_EQ(logged[0].Mode, LogMode::AutoNotHeld);
  EXPECT_EQ(logged[0].ImagePath.Read(), Narrow(helper_.Path()));
  EXPECT_TRUE(run.Counting());
  EXPECT_EQ(run.ThreadSuspendCount(), 0u);  // nothing of Kavelin's left on it
  EXPECT_EQ(VisiblePrompt(kavelin), nullptr);
}

// The rename swap: a launcher starts its program suspended, renames the
// program's file aside (allowed for a running program) and puts a trusted
// program at its name. The file at the path vouches for nothing: it is not
// the program that runs, and the prompt says so.
TEST_F(HoldBypassTest, AProgramWhoseFileWasSwappedForATrustedOneIsPresentedAndNeverRunsAsTrusted) {
  const HelperProgram payload{folder_, L"swap\\tool.exe"};
  ASSERT_TRUE(payload.Copied());
  const std::wstring aside = payload.Path() + L".old";
  const std::wstring trustedCopy = payload.Path() + L".new";
  wchar_t system[MAX_PATH] = {};
  ::GetSystemDirectoryW(system, MAX_PATH);
  // The trusted program, trusted at the payload's path, kept beside it until the swap.
  ASSERT_TRUE(::CopyFileW((std::wstring(system) + L"\\notepad.exe").c_str(), trustedCopy.c_str(), FALSE));
  ASSERT_TRUE(::MoveFileExW(payload.Path().c_str(), aside.c_str(), 0));
  ASSERT_TRUE(::MoveFileExW(trustedCopy.c_str(), payload.Path().c_str(), 0));
  folder_.Write(L"Trust.dat", TrustDatTrusting(payload.Path()));
  ASSERT_TRUE(::MoveFileExW(payload.Path().c_str(), trustedCopy.c_str(), 0));
  ASSERT_TRUE(::MoveFileExW(aside.c_str(), payload.Path().c_str(), 0));

  ASSERT_TRUE(StartKavelin());
  const KavelinProcess& kavelin = Kavelin();
  HelperRun run(payload, L"--count", 0, /*suspended=*/true);
  ASSERT_TRUE(run.Started());
  // Kavelin may be quicker: while it reads the file, the file cannot be
  // renamed, and what it reads is the program that runs.
  const bool swapped = ::MoveFileExW(payload.Path().c_str(), aside.c_str(), 0) &&
                       ::MoveFileExW(trustedCopy.c_str(), payload.Path().c_str(), 0);
  const HWND window = WaitForPromptOfPid(kavelin, run.Pid());
  ASSERT_NE(window, nullptr);
  const bool told = FindChild(window, L"Static", L"此路径上的文件不是正在运行的程序") != nullptr;
  std::printf("[ measure  ] the launcher %s the file before Kavelin read it; the swap %s\n",
              swapped ? "swapped" : "could not swap", told ? "is told" : "is not told");
  SaveScreenshot("prompt-swapped-file");
  ::ResumeThread(run.Thread());  // its launcher lets it start, as it would once Kavelin let go
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(run.Counter(), 0);  // its own code has not run
  for (const LogRecord& record : Logged()) EXPECT_NE(record.Mode, LogMode::AutoProgramRule);
  PromptWindow(window).Decide(L"阻止");
  EXPECT_TRUE(PromptCloses(kavelin));
  EXPECT_TRUE(run.Ended(5s));
  const auto logged = Logged();
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_EQ(logged[0].Mode, LogMode::UserBlock);
  ::DeleteFileW(aside.c_str());
  ::DeleteFileW(trustedCopy.c_str());
}

// The Explorer it opens is the Windows folder's, by its full path: an
// explorer.exe planted in Kavelin's folder, its current folder when started,
// never runs.
TEST_F(HoldBypassTest, KavelinsOwnLocateOpensTheWindowsExplorerWithoutAsking) {
  ASSERT_TRUE(
      ::CopyFileW(BuiltRigFile(L"kavelin_marker_program.exe").c_str(), folder_.PathOf(L"explorer.exe").c_str(), FALSE));
  ASSERT_TRUE(StartKavelin());
  const KavelinProcess& kavelin = Kavelin();
  HelperRun run(helper_, L"--count");
  const HWND window = WaitForPromptOf(kavelin, helper_, run.Pid());
  ASSERT_NE(window, nullptr);
  const PromptWindow prompt(window);
  // A right click on the program's path shows it in Explorer.
  ::SendMessageW(prompt.Label(L"程序>"), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(2, 2));
  EXPECT_TRUE(WaitUntil([&] { return !ChildrenNamed(kavelin.Pid(), L"explorer.exe").empty(); }, 5s));
  // The Windows folder's (Wine's hands over to the one in system32).
  wchar_t windows[MAX_PATH] = {};
  const std::wstring folder(windows, ::GetSystemWindowsDirectoryW(windows, MAX_PATH));
  for (const DWORD pid : ChildrenNamed(kavelin.Pid(), L"explorer.exe")) {
    const std::wstring image = ImagePathOf(pid);
    EXPECT_EQ(::CompareStringOrdinal(image.c_str(), static_cast<int>(std::min(image.size(), folder.size() + 1)),
                                     (folder + L"\\").c_str(), static_cast<int>(folder.size() + 1), TRUE),
              CSTR_EQUAL)
        << Narrow(image);
  }
  // Explorer is never presented: the prompt keeps the helper, and once that
  // is decided nothing else is asked about.
  std::this_thread::sleep_for(1500ms);
  EXPECT_EQ(PromptWindow(window).Pid(), run.Pid());
  prompt.Decide(L"允许");
  EXPECT_TRUE(PromptCloses(kavelin));
  std::this_thread::sleep_for(500ms);
  EXPECT_EQ(VisiblePrompt(kavelin), nullptr);
  EndChildrenNamed(kavelin.Pid(), L"explorer.exe");
  EXPECT_FALSE(folder_.Exists(L"explorer.exe.ran"));
}

// "tool.exe." beside a trusted "tool.exe": the Win32 name of the one reads as
// the other. Whichever file the system runs, Kavelin judges that very file.
// Windows runs the dotted file, which must be held and shown as it is named;
// Wine 8 drops the dot when it creates the process and runs the trusted
// "tool.exe" itself (the helper counts), which then runs by its rule.
TEST_F(HoldBypassTest, ATrailingDotBesideATrustedProgramIsJudgedAsTheFileThatRuns) {
  const HelperProgram trusted{folder_, L"tool.exe"};
  ASSERT_TRUE(trusted.Copied());
  folder_.Write(L"Trust.dat", TrustDatTrusting(trusted.Path()));
  // Another program under the dotted name: one that does not count.
  const std::wstring dotted = L"\\\\?\\" + trusted.Path() + L".";
  wchar_t system[MAX_PATH] = {};
  ::GetSystemDirectoryW(system, MAX_PATH);
  ASSERT_TRUE(::CopyFileW((std::wstring(system) + L"\\notepad.exe").c_str(), dotted.c_str(), FALSE));

  ASSERT_TRUE(StartKavelin());
  const KavelinProcess& kavelin = Kavelin();
  std::wstring line = L"\"" + dotted + L"\" --map none --count";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  ASSERT_TRUE(
      ::CreateProcessW(dotted.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info));
  ::CloseHandle(info.hThread);
  wchar_t image[MAX_PATH + 8] = {};
  DWORD size = MAX_PATH + 8;
  ASSERT_TRUE(::QueryFullProcessImageNameW(info.hProcess, 0, image, &size));
  const std::wstring running(image, size);
  if (running == trusted.Path() + L".") {
    const HWND window = WaitForPromptOfPid(kavelin, info.dwProcessId);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(ShowsPath(PromptWindow(window).FileName(), running));
    PromptWindow(window).Decide(L"阻止");
    EXPECT_TRUE(PromptCloses(kavelin));
  } else {
    EXPECT_EQ(running, trusted.Path());  // Wine ran the trusted file itself
    EXPECT_TRUE(WaitUntil([&] { return !Logged().empty(); }, 5s));
    EXPECT_EQ(VisiblePrompt(kavelin), nullptr);
  }
  ::TerminateProcess(info.hProcess, 0);
  ::WaitForSingleObject(info.hProcess, 5000);
  ::CloseHandle(info.hProcess);
  const auto logged = Logged();
  ASSERT_FALSE(logged.empty());
  EXPECT_EQ(logged.back().ImagePath.Read(), Narrow(running));
  const auto expected = running == trusted.Path() ? LogMode::AutoProgramRule : LogMode::UserBlock;
  EXPECT_EQ(logged.back().Mode, expected);
  ::DeleteFileW(dotted.c_str());
}

}  // namespace
}  // namespace kavelin::e2e
