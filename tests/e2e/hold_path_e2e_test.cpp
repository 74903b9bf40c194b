// The hold path of the real Kavelin.exe with programs nobody here wrote:
// window programs started one after another are each held, presented and
// let run, and Kavelin keeps answering throughout. And a burst of short-lived
// programs leaves none behind.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "kavelin_driver.h"
#include "log/log_record.h"
#include "platform/win32/wide_text.h"
#include "prompt_rig.h"
#include "rules/rule_record.h"
#include "support/record_files.h"
#include "facts/file_facts.h"
#include "platform/win32/win32_file_system.h"

namespace kavelin::e2e {
namespace {

// The folder of this test program: <flavour>\tests\e2e.
std::wstring OwnFolder() {
  wchar_t self[MAX_PATH + 1] = {};
  ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  const std::wstring path = self;
  return path.substr(0, path.find_last_of(L'\\'));
}

std::wstring SystemFolder(bool windowsFolder) {
  wchar_t folder[MAX_PATH + 1] = {};
  if (windowsFolder) {
    ::GetWindowsDirectoryW(folder, MAX_PATH);
  } else {
    ::GetSystemDirectoryW(folder, MAX_PATH);
  }
  return folder;
}

struct StartedProgram {
  HANDLE Process = nullptr;
  DWORD Pid = 0;
};

StartedProgram Start(const std::wstring& path, const std::wstring& arguments = L"") {
  std::wstring line = L"\"" + path + L"\"" + (arguments.empty() ? L"" : L" " + arguments);
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION info{};
  if (!::CreateProcessW(path.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) {
    return {};
  }
  ::CloseHandle(info.hThread);
  return {info.hProcess, info.dwProcessId};
}

void End(StartedProgram& program) {
  if (program.Process == nullptr) return;
  ::TerminateProcess(program.Process, 0);
  ::WaitForSingleObject(program.Process, 5000);
  ::CloseHandle(program.Process);
  program = {};
}

struct VisibleWindowQuery {
  DWORD Pid;
  bool Found;
};

BOOL CALLBACK MatchVisibleWindow(HWND window, LPARAM data) {
  auto* query = reinterpret_cast<VisibleWindowQuery*>(data);
  DWORD pid = 0;
  ::GetWindowThreadProcessId(window, &pid);
  if (pid == query->Pid && ::IsWindowVisible(window)) {
    query->Found = true;
    return FALSE;
  }
  return TRUE;
}

bool ShowsAWindow(DWORD pid) {
  VisibleWindowQuery query{pid, false};
  ::EnumWindows(MatchVisibleWindow, reinterpret_cast<LPARAM>(&query));
  return query.Found;
}

// Starts Kavelin and waits until its main window shows, which it does only
// once protection is on.
void StartProtected(KavelinProcess& kavelin) {
  ASSERT_TRUE(kavelin.WaitUntilIdle());
  ASSERT_TRUE(WaitUntil([&] { return kavelin.MainWindow() != nullptr && ::IsWindowVisible(kavelin.MainWindow()); }));
}

// Whether Kavelin's window thread answers a message within three seconds.
bool Answers(const KavelinProcess& kavelin) {
  DWORD_PTR result = 0;
  return ::SendMessageTimeoutW(kavelin.MainWindow(), WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 3000, &result) != 0;
}

TEST(HoldPathTest, WindowProgramsStartedOneAfterAnotherAreEachPresentedAndKavelinKeepsAnswering) {
  TempFolder folder;
  folder.Write(L"Set.ini", "[Set]\r\nInstall=1\r\n");
  KavelinProcess kavelin(folder);
  ASSERT_NO_FATAL_FAILURE(StartProtected(kavelin));
  const std::vector<std::wstring> programs = {
      SystemFolder(false) + L"\\notepad.exe",
      SystemFolder(true) + L"\\regedit.exe",
      OwnFolder() + L"\\kavelin_gui_program.exe",
  };
  constexpr int kStarts = 30;
  int presented = 0, answered = 0, shown = 0;
  std::vector<std::wstring> failures;
  for (int i = 0; i < kStarts; ++i) {
    const std::wstring& path = programs[static_cast<std::size_t>(i) % programs.size()];
    StartedProgram program = Start(path);
    ASSERT_NE(program.Process, nullptr) << platform::win32::Narrow(path);
    const HWND prompt = WaitForPromptOfPid(kavelin, program.Pid);
    if (prompt != nullptr) {
      ++presented;
      PromptWindow(prompt).Decide(L"允许");
      if (WaitUntil([&] { return ShowsAWindow(program.Pid); }, 15s)) ++shown;
    } else {
      failures.push_back(L"start " + std::to_wstring(i) + L" not presented: " + path);
    }
    if (Answers(kavelin)) {
      ++answered;
    } else {
      failures.push_back(L"start " + std::to_wstring(i) + L": Kavelin does not answer");
    }
    End(program);
  }
  for (const std::wstring& failure : failures) ADD_FAILURE() << platform::win32::Narrow(failure);
  EXPECT_EQ(presented, kStarts);
  EXPECT_EQ(answered, kStarts);
  EXPECT_EQ(shown, kStarts);
  EXPECT_EQ(test::LogRecordsIn(folder.Read(L"Log.dat")).size(), static_cast<std::size_t>(kStarts));
}

TEST(HoldPathTest, ABurstOfShortLivedTrustedProgramsIsJudgedOnceEachAndNoneIsLeftHeld) {
  TempFolder folder;
  folder.Write(L"Set.ini", "[Set]\r\nInstall=1\r\nShowMessage=0\r\n");
  // A copy of the helper, trusted by its hash; it starts the burst and its children are judged.
  const std::wstring helper = folder.PathOf(L"burst.exe");
  ASSERT_TRUE(::CopyFileW(BuiltHelperPath().c_str(), helper.c_str(), FALSE));
  folder.Write(L"Trust.dat", TrustDatTrusting(helper));

  KavelinProcess kavelin(folder);
  ASSERT_NO_FATAL_FAILURE(StartProtected(kavelin));
  constexpr int kBurst = 200;
  StartedProgram launcher = Start(helper, L"--burst " + std::to_wstring(kBurst));
  ASSERT_NE(launcher.Process, nullptr);
  // The launcher waits for all of its children: it ends only when none is left held.
  EXPECT_EQ(::WaitForSingleObject(launcher.Process, 240000), WAIT_OBJECT_0);
  End(launcher);
  EXPECT_TRUE(Answers(kavelin));
  EXPECT_EQ(VisiblePrompt(kavelin), nullptr);

  // Each child was judged once at most, by its command line; the launcher too.
  // A child that ended before Kavelin could hold it or name its file ran
  // unexamined, and is logged as such; every other one by its trust rule.
  std::vector<LogRecord> logged;
  WaitUntil(
      [&] {
        logged = test::LogRecordsIn(folder.Read(L"Log.dat"));
        return logged.size() >= 2;
      },
      5s);
  int launchers = 0, children = 0;
  for (const LogRecord& entry : logged) {
    const std::string line = entry.CommandLine.Read();
    if (line.find("--burst") != std::string::npos) {
      ++launchers;
      EXPECT_EQ(entry.Mode, LogMode::AutoProgramRule);
      continue;
    }
    EXPECT_TRUE(entry.Mode == LogMode::AutoProgramRule || entry.Mode == LogMode::AutoNotHeld)
        << static_cast<int>(entry.Mode) << " " << line;
    if (line.find("--sleep 20") != std::string::npos) ++children;
  }
  EXPECT_EQ(launchers, 1) << (logged.empty() ? std::string("nothing logged") : logged.front().CommandLine.Read());
  EXPECT_GT(children, 0);
  EXPECT_LE(children, kBurst);
}

}  // namespace
}  // namespace kavelin::e2e
