// Start-up, single instance, main window, tray icon and exit of the real
// Kavelin.exe, driven from outside.
#include <gtest/gtest.h>
#include <windows.h>
#include <shellapi.h>

#include <future>
#include <string>
#include <thread>
#include <vector>

#include "kavelin_driver.h"

namespace kavelin::e2e {
namespace {

// Under Wine every file and folder is owned by its Unix user (Wine names no
// other owner), so Kavelin runs from a folder others than administrators could
// change, and every tip says so on a second line.
constexpr const wchar_t* kTipProtecting =
    L"Kavelin  状态: 正在保护\n所在文件夹可被非管理员更改: 其它程序可以替换Kavelin";
constexpr const wchar_t* kTipPaused = L"Kavelin  状态: 暂停保护\n所在文件夹可被非管理员更改: 其它程序可以替换Kavelin";
constexpr const char* kFirstRunSettings = "[Set]\r\nInstall=1\r\n";

// The tips of Kavelin's icons in the notification area now.
std::vector<std::wstring> TrayTips() {
  std::vector<std::wstring> tips;
  for (const auto& text : ReadTrayTexts(L"Kavelin  ")) {
    if (text.OnIcon) tips.push_back(text.Text);
  }
  return tips;
}

// The tip of Kavelin's one icon, once there is exactly one.
std::wstring TrayTip() {
  std::vector<std::wstring> tips;
  WaitUntil([&] { return (tips = TrayTips()).size() == 1; }, 5s);
  return tips.size() == 1 ? tips.front() : L"(" + std::to_wstring(tips.size()) + L" icons)";
}

bool TrayTipBecomes(const std::wstring& expected) {
  return WaitUntil([&] { return TrayTips() == std::vector<std::wstring>{expected}; }, 5s);
}

// The status link: the label that reads "开启" or "关闭".
HWND StatusLink(HWND main) {
  for (HWND child : Children(main, L"Static")) {
    const std::wstring text = WindowText(child);
    if (text == L"开启" || text == L"关闭") return child;
  }
  return nullptr;
}

struct AppShellTest : ::testing::Test {
  TempFolder Folder;
};

TEST_F(AppShellTest, FirstRunWritesTheMarkShowsTheBalloonAndProtects) {
  KavelinProcess kavelin(Folder);
  ASSERT_TRUE(kavelin.WaitUntilIdle());
  const HWND main = kavelin.WaitForWindow(L"frm_Main", L"Kavelin 3.0");
  ASSERT_NE(main, nullptr);
  EXPECT_TRUE(WaitUntil([&] { return ::IsWindowVisible(main) != FALSE; }));
  EXPECT_EQ(Folder.Read(L"Set.ini"), kFirstRunSettings);
  EXPECT_EQ(WindowText(StatusLink(main)), L"开启");
  EXPECT_EQ(TrayTip(), kTipProtecting);
  EXPECT_TRUE(WaitUntil(
      [] {
        for (const auto& text : ReadTrayTexts(L"Kavelin保护已启动")) {
          if (text.Visible) return true;
        }
        return false;
      },
      5s));
  // No taskbar button: every window of Kavelin has an owner.
  EXPECT_NE(::GetWindow(main, GW_OWNER), nullptr);
  SaveScreenshot("first-run-balloon");
}

TEST_F(AppShellTest, SecondCopyEndsAtOnceAndLeavesTheFirstAlone) {
  // With protection on, the first copy would hold the second like any other
  // new program before it could end; the single instance is checked alone.
  Folder.Write(L"Set.ini", "[Set]\r\nInstall=1\r\nProtect=0\r\n");
  KavelinProcess first(Folder);
  ASSERT_TRUE(first.WaitUntilIdle());
  const HWND main = first.WaitForWindow(L"frm_Main");
  ASSERT_NE(main, nullptr);
  const std::string settings = Folder.Read(L"Set.ini");

  KavelinProcess second(Folder, L"/min");
  ASSERT_TRUE(second.WaitForExit());
  EXPECT_EQ(second.ExitCode(), 0u);
  EXPECT_EQ(Folder.Read(L"Set.ini"), settings);
  EXPECT_TRUE(first.Running());
  EXPECT_EQ(first.MainWindow(), main);
  EXPECT_TRUE(WaitUntil([&] { return ::IsWindowVisible(main) != FALSE; }));
  EXPECT_EQ(TrayTip(), kTipPaused);
}

// Another program that takes Kavelin's name first: its mutex, and (when
// answers) a hidden window of the main window's class that takes messages,
// on a thread of the test's own.
class NameSquatter {
 public:
  explicit NameSquatter(bool answers) : mutex_(::CreateMutexW(nullptr, TRUE, L"KavelinMutex_640")) {
    if (!answers) return;
    std::promise<void> made;
    thread_ = std::thread([this, &made] {
      WNDCLASSW windowClass{};
      windowClass.lpfnWndProc = ::DefWindowProcW;
      windowClass.hInstance = ::GetModuleHandleW(nullptr);
      windowClass.lpszClassName = L"frm_Main";
      ::RegisterClassW(&windowClass);
      const HWND window = ::CreateWindowExW(0, L"frm_Main", L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                            windowClass.hInstance, nullptr);
      threadId_ = ::GetCurrentThreadId();
      made.set_value();
      MSG message{};
      while (::GetMessageW(&message, nullptr, 0, 0) > 0) ::DispatchMessageW(&message);
      ::DestroyWindow(window);
      ::UnregisterClassW(L"frm_Main", windowClass.hInstance);
    });
    made.get_future().wait();
  }
  ~NameSquatter() {
    if (thread_.joinable()) {
      ::PostThreadMessageW(threadId_, WM_QUIT, 0, 0);
      thread_.join();
    }
    if (mutex_ != nullptr) ::CloseHandle(mutex_);
  }
  NameSquatter(const NameSquatter&) = delete;
  NameSquatter& operator=(const NameSquatter&) = delete;
  [[nodiscard]] bool Holds() const noexcept { return mutex_ != nullptr; }

 private:
  HANDLE mutex_;
  std::thread thread_;
  DWORD threadId_ = 0;
};

// A program that holds Kavelin's name, with or without a window that answers
// as Kavelin's, does not keep it from running: Kavelin says who holds the
// name (the answering program's PID and path) and runs. A second start of
// the same Kavelin.exe then still ends without a word.
TEST_F(AppShellTest, ANameHeldByAnotherProgramIsToldAndKavelinRuns) {
  for (const bool answers : {true, false}) {
    TempFolder folder;
    folder.Write(L"Set.ini", "[Set]\r\nInstall=1\r\nProtect=0\r\n");
    const NameSquatter squatter(answers);
    ASSERT_TRUE(squatter.Holds());
    KavelinProcess kavelin(folder);
    const HWND box = kavelin.WaitForMessageBox(20s);
    ASSERT_NE(box, nullptr) << answers;
    EXPECT_TRUE(WaitUntil([&] { return WindowText(box) == L"Kavelin"; }, 5s)) << WindowText(box);
    const std::wstring text = MessageBoxText(box);
    EXPECT_NE(text.find(L"另一个程序占用了Kavelin的名称"), std::wstring::npos) << answers;
    EXPECT_NE(text.find(L"Kavelin照常运行"), std::wstring::npos) << answers;
    if (answers) {
      wchar_t self[MAX_PATH + 1] = {};
      ::GetModuleFileNameW(nullptr, self, MAX_PATH);
      const std::wstring holder = L"进程 " + std::to_wstring(::GetCurrentProcessId()) + L"  " + self;
      EXPECT_NE(text.find(holder), std::wstring::npos) << answers;
      SaveScreenshot("name-held");
    }
    ClickButton(::GetDlgItem(box, IDOK));
    EXPECT_TRUE(WaitUntil([&] { return kavelin.FindWindowOf(L"#32770") == nullptr; }, 5s));
    EXPECT_TRUE(kavelin.Running()) << answers;
    EXPECT_NE(kavelin.MainWindow(), nullptr) << answers;

    KavelinProcess second(folder, L"/min");
    ASSERT_TRUE(second.WaitForExit(20s)) << answers;
    EXPECT_EQ(second.ExitCode(), 0u);
    EXPECT_EQ(second.FindWindowOf(L"#32770"), nullptr);
    EXPECT_TRUE(kavelin.Running()) << answers;
  }
}

// A version.dll beside Kavelin.exe, which Wine is told to prefer to its own
// as Windows takes a DLL found beside a program before the system's, is never
// loaded: not at start, nor when Kavelin first reads a program's version data
// (a held program, asked about).
TEST_F(AppShellTest, ADllPlantedBesideKavelinIsNeverLoaded) {
  ASSERT_TRUE(::CopyFileW(BuiltRigFile(L"planted\\version.dll").c_str(), Folder.PathOf(L"version.dll").c_str(), FALSE));
  Folder.Write(L"Set.ini", kFirstRunSettings);
  wchar_t before[512] = {};
  const DWORD had = ::GetEnvironmentVariableW(L"WINEDLLOVERRIDES", before, 512);
  const std::wstring overrides = (had > 0 && had < 512 ? std::wstring(before) + L";" : L"") + L"version=n,b";
  ::SetEnvironmentVariableW(L"WINEDLLOVERRIDES", overrides.c_str());
  KavelinProcess kavelin(Folder);
  ::SetEnvironmentVariableW(L"WINEDLLOVERRIDES", had > 0 && had < 512 ? before : nullptr);
  ASSERT_TRUE(kavelin.WaitUntilIdle());
  CountingProgram program(Folder);
  ASSERT_TRUE(program.Started());
  EXPECT_TRUE(WaitUntil([&] { return !program.Counting(); }, 15s));
  // Asked about, its version data read.
  EXPECT_TRUE(WaitUntil([&] { return FindTopWindow(kavelin.Pid(), L"frm_Mon", nullptr, true) != nullptr; }));
  EXPECT_TRUE(kavelin.Running());
  EXPECT_FALSE(Folder.Exists(L"version.dll.ran"));
}

TEST_F(AppShellTest, MinSwitchOrMinimizeSettingStartsWithOnlyTheTrayIcon) {
  struct Case {
    const wchar_t* Arguments;
    const char* Settings;  // nullptr: no Set.ini yet
  } cases[] = {
      {L"/MIN ", nullptr},
      {L"", "[Set]\r\nInstall=1\r\nMinimize=1\r\n"},
  };
  for (const auto& c : cases) {
    TempFolder caseFolder;
    if (c.Settings != nullptr) caseFolder.Write(L"Set.ini", c.Settings);
    KavelinProcess kavelin(caseFolder, c.Arguments);
    ASSERT_TRUE(kavelin.WaitUntilIdle());
    const HWND main = kavelin.WaitForWindow(L"frm_Main");
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(TrayTip(), kTipProtecting);
    EXPECT_FALSE(::IsWindowVisible(main)) << c.Arguments;
    // The tray brings it back.
    kavelin.SendTrayMouse(WM_LBUTTONDBLCLK);
    EXPECT_TRUE(WaitUntil([&] { return ::IsWindowVisible(main) != FALSE; })) << c.Arguments;
  }
}

TEST_F(AppShellTest, CloseBoxOnlyHidesTheWindow) {
  KavelinProcess kavelin(Folder);
  ASSERT_TRUE(kavelin.WaitUntilIdle());
  const HWND main = kavelin.WaitForWindow(L"frm_Main");
  ASSERT_NE(main, nullptr);
  ::PostMessageW(main, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_TRUE(WaitUntil([&] { return !::IsWindowVisible(main); }));
  EXPECT_TRUE(kavelin.Running());
  EXPECT_EQ(kavelin.FindWindowOf(L"#32770"), nullptr);  // nothing asked
  EXPECT_EQ(TrayTip(), kTipProtecting);                 // still protecting
  EXPECT_EQ(WindowText(StatusLink(main)), L"开启");

  // The watch goes on: a program started now, which no rule vouches for, is held.
  CountingProgram program(Folder);
  ASSERT_TRUE(program.Started());
  EXPECT_TRUE(WaitUntil([&] { return !program.Counting(); }, 15s));
}

TEST_F(AppShellTest, TrayMenuSwitchesProtectionOffAndOn) {
  KavelinProcess kavelin(Folder);
  ASSERT_TRUE(kavelin.WaitUntilIdle());
  const HWND main = kavelin.WaitForWindow(L"frm_Main");
  ASSERT_NE(main, nullptr);
  SaveScreenshot("main-window-protection-on");

  ASSERT_TRUE(kavelin.ChooseTrayItem(L"停止保护", [&] {
    // The hidden foreground window of the menu stays out of sight.
    const HWND foreground = kavelin.FindWindowOf(L"frm_Msg");
    EXPECT_NE(foreground, nullptr);
    EXPECT_FALSE(::IsWindowVisible(foreground));
    SaveScreenshot("tray-menu");
  }));
  EXPECT_TRUE(TrayTipBecomes(kTipPaused));
  EXPECT_TRUE(WaitUntil([&] { return WindowText(StatusLink(main)) == L"关闭"; }));
  SaveScreenshot("main-window-protection-off");

  // The item already checked changes nothing.
  ASSERT_TRUE(kavelin.ChooseTrayItem(L"停止保护"));
  EXPECT_TRUE(TrayTipBecomes(kTipPaused));

  ASSERT_TRUE(kavelin.ChooseTrayItem(L"开启保护"));
  EXPECT_TRUE(TrayTipBecomes(kTipProtecting));
  EXPECT_EQ(WindowText(StatusLink(main)), L"开启");

  // So does the status link itself.
  ClickControl(StatusLink(main));
  EXPECT_TRUE(TrayTipBecomes(kTipPaused));

  // A new taskbar has no icons; Kavelin adds its own again, in its state.
  NOTIFYICONDATAW icon{};
  icon.cbSize = sizeof(icon);
  icon.hWnd = main;
  icon.uID = 1;
  ASSERT_TRUE(::Shell_NotifyIconW(NIM_DELETE, &icon));
  EXPECT_TRUE(WaitUntil([] { return TrayTips().empty(); }, 5s));
  ::PostMessageW(main, ::RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
  EXPECT_TRUE(TrayTipBecomes(kTipPaused));
}

TEST_F(AppShellTest, MinimisedWindowLeavesNothingOnTheDesktopAndComesBackFromTheTray) {
  Folder.Write(L"Set.ini", kFirstRunSettings);
  KavelinProcess kavelin(Folder);
  ASSERT_TRUE(kavelin.WaitUntilIdle());
  const HWND main = kavelin.WaitForWindow(L"frm_Main");
  ASSERT_NE(main, nullptr);
  ASSERT_TRUE(WaitUntil([&] { return ::IsWindowVisible(main) != FALSE; }));
  // The window has no taskbar button: minimised, it must not stay behind as
  // a bare caption on the desktop. (Under Wine it is parked off the screen.)
  ::PostMessageW(main, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  ASSERT_TRUE(WaitUntil([&] { return ::IsIconic(main) != FALSE; }, 5s));
  // The window is marked minimised a moment before it is moved to where
  // minimised windows go: seen from another process, it may still stand where
  // it was.
  RECT window{}, screen{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)}, overlap{};
  const bool offScreen =
      WaitUntil([&] { return ::GetWindowRect(main, &window) && !::IntersectRect(&overlap, &window, &screen); }, 5s);
  EXPECT_TRUE(offScreen) << window.left << ", " << window.top;
  SaveScreenshot("main-window-minimised");
  kavelin.SendTrayMouse(WM_LBUTTONDBLCLK);
  EXPECT_TRUE(WaitUntil([&] { return ::IsWindowVisible(main) != FALSE && ::IsIconic(main) == FALSE; }, 5s));
}

TEST_F(AppShellTest, AboutLinkOpensTheAboutWindow) {
  KavelinProcess kavelin(Folder);
  ASSERT_TRUE(kavelin.WaitUntilIdle());
  const HWND main = kavelin.WaitForWindow(L"frm_Main");
  ASSERT_NE(main, nullptr);
  ClickControl(FindChild(main, L"Static", L"关于"));
  const HWND about = kavelin.WaitForWindow(L"frm_About", L"关于");
  ASSERT_NE(about, nullptr);
  EXPECT_NE(FindChild(about, L"Static", L"版本: 3.0.0"), nullptr);
  EXPECT_NE(FindChild(about, L"Static", L"Kavelin"), nullptr);
  ::Sleep(1200);  // the icon slides in
  SaveScreenshot("about-window");
  const HWND ok = FindChild(about, L"Button", L"确定");
  ASSERT_NE(ok, nullptr);
  ClickButton(ok);
  EXPECT_TRUE(WaitUntil([&] { return !::IsWindow(about); }));
  EXPECT_TRUE(kavelin.Running());
}

TEST_F(AppShellTest, ExitAsksAndOnYesWritesTheSettingsAndFreesTheMutex) {
  KavelinProcess kavelin(Folder);
  ASSERT_TRUE(kavelin.WaitUntilIdle());
  const HWND main = kavelin.WaitForWindow(L"frm_Main");
  ASSERT_NE(main, nullptr);

  ASSERT_TRUE(kavelin.ChooseTrayItem(L"退出"));
  HWND box = kavelin.WaitForMessageBox();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(WindowText(box), L"Kavelin");
  EXPECT_EQ(MessageBoxText(box), L"确认退出Kavelin?");
  ClickButton(::GetDlgItem(box, IDNO));
  EXPECT_TRUE(WaitUntil([&] { return !::IsWindow(box); }));
  EXPECT_FALSE(kavelin.WaitForExit(1s));
  EXPECT_TRUE(::IsWindowVisible(main));
  EXPECT_EQ(TrayTip(), kTipProtecting);
  EXPECT_EQ(Folder.Read(L"Set.ini"), kFirstRunSettings);

  ASSERT_TRUE(kavelin.ChooseTrayItem(L"退出"));
  box = kavelin.WaitForMessageBox();
  ASSERT_NE(box, nullptr);
  ClickButton(::GetDlgItem(box, IDYES));
  ASSERT_TRUE(kavelin.WaitForExit());
  EXPECT_EQ(Folder.Read(L"Set.ini"),
            "[Set]\r\nInstall=1\r\nProtect=1\r\nLogger=1\r\nLoggerType=0\r\nShowMessage=1\r\nMessageType=0\r\n"
            "Sound=0\r\nMinimize=0\r\nAutoStartup=0\r\nMonLocate=0\r\nLargeShow=0\r\n");
  EXPECT_TRUE(WaitUntil([] { return TrayTips().empty(); }, 5s));  // the icon is gone

  // The name of the mutex is free again: a new start runs.
  KavelinProcess again(Folder, L"/min");
  ASSERT_TRUE(again.WaitUntilIdle());
  EXPECT_NE(again.WaitForWindow(L"frm_Main"), nullptr);
  EXPECT_TRUE(again.Running());
}

TEST_F(AppShellTest, ProtectionSwitchedOffIsWrittenAtTheExit) {
  Folder.Write(L"Set.ini", "[Set]\r\nInstall=1\r\nProtect=0\r\n");
  KavelinProcess kavelin(Folder);
  ASSERT_TRUE(kavelin.WaitUntilIdle());
  const HWND main = kavelin.WaitForWindow(L"frm_Main");
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(TrayTip(), kTipPaused);
  EXPECT_EQ(WindowText(StatusLink(main)), L"关闭");
  // Paused, the watch examines nothing: a new program runs on.
  {
    CountingProgram program(Folder);
    ASSERT_TRUE(program.Started());
    ::Sleep(1500);
    EXPECT_TRUE(program.Counting());
  }

  // A close request from outside, as a task manager sends it, asks too.
  ::PostMessageW(main, WM_CLOSE, 0, 0);
  const HWND box = kavelin.WaitForMessageBox();
  ASSERT_NE(box, nullptr);
  ClickButton(::GetDlgItem(box, IDYES));
  ASSERT_TRUE(kavelin.WaitForExit());
  EXPECT_NE(Folder.Read(L"Set.ini").find("Protect=0\r\n"), std::string::npos);
}

TEST_F(AppShellTest, SessionEndIsRefusedWhenTheUserSaysNo) {
  KavelinProcess kavelin(Folder, L"/min");
  ASSERT_TRUE(kavelin.WaitUntilIdle());
  const HWND main = kavelin.WaitForWindow(L"frm_Main");
  ASSERT_NE(main, nullptr);
  // Windows asks every top-level window and waits for each answer.
  const auto ask = [main] {
    return std::async(std::launch::async, [main] {
      DWORD_PTR answer = 0;
      ::SendMessageTimeoutW(main, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_NORMAL, 20000, &answer);
      return answer;
    });
  };
  auto first = ask();
  HWND box = kavelin.WaitForMessageBox();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(MessageBoxText(box), L"确认退出Kavelin?");
  ClickButton(::GetDlgItem(box, IDNO));
  EXPECT_EQ(first.get(), static_cast<DWORD_PTR>(FALSE));
  EXPECT_TRUE(kavelin.Running());

  auto second = ask();
  box = kavelin.WaitForMessageBox();
  ASSERT_NE(box, nullptr);
  ClickButton(::GetDlgItem(box, IDYES));
  EXPECT_EQ(second.get(), static_cast<DWORD_PTR>(TRUE));
  EXPECT_TRUE(kavelin.WaitForExit());
  EXPECT_NE(Folder.Read(L"Set.ini").find("LargeShow=0"), std::string::npos);  // the settings were written
}

}  // namespace
}  // namespace kavelin::e2e
