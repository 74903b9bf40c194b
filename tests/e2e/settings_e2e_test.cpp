// The settings dialog "设置" of the real Kavelin.exe: opened from the tray and
// from the status window, its changes stored at OK (Set.ini at once, the
// autostart entry in the registry) and followed by the next decision and the
// prompt's next opening, and nothing changed by Cancel, Esc or the close box.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "dialog_steps.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/win32_task_scheduler.h"
#include "kavelin_driver.h"
#include "prompt_case.h"
#include "prompt_rig.h"

namespace kavelin::e2e {
namespace {

constexpr const wchar_t* kRunKey = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";

// The Run value "Kavelin"; empty when there is none.
std::wstring RunValue() {
  wchar_t data[1024] = {};
  DWORD bytes = sizeof(data) - sizeof(wchar_t);
  if (::RegGetValueW(HKEY_LOCAL_MACHINE, kRunKey, L"Kavelin", RRF_RT_REG_SZ, nullptr, data, &bytes) != ERROR_SUCCESS) {
    return {};
  }
  return data;
}

// The names of the scheduler's tasks of Kavelin ("Kavelin (DOMAIN-user)"),
// from the files it keeps them in.
std::vector<std::wstring> KavelinTasks() {
  wchar_t system[MAX_PATH] = {};
  ::GetSystemDirectoryW(system, MAX_PATH);
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW found{};
  const HANDLE search = ::FindFirstFileW((std::wstring(system) + L"\\Tasks\\Kavelin (*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    names.emplace_back(found.cFileName);
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
  return names;
}

void DeleteRunValue() {
  HKEY key = nullptr;
  if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, kRunKey, 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
    ::RegDeleteValueW(key, L"Kavelin");
    ::RegCloseKey(key);
  }
}

// The dialog on screen; its buttons are found by caption, the second of two
// equal captions (the pop-up's filter repeats the log's) by occurrence.
class SettingsDialog {
 public:
  explicit SettingsDialog(HWND window) : window_(window) {}
  [[nodiscard]] HWND Handle() const noexcept { return window_; }
  [[nodiscard]] HWND Button(const wchar_t* caption, int occurrence = 0) const {
    for (HWND button : Children(window_, L"Button")) {
      if (WindowText(button) == caption && occurrence-- == 0) return button;
    }
    return nullptr;
  }
  [[nodiscard]] bool Checked(const wchar_t* caption, int occurrence = 0) const {
    return ::SendMessageW(Button(caption, occurrence), BM_GETCHECK, 0, 0) == BST_CHECKED;
  }
  [[nodiscard]] bool Enabled(const wchar_t* caption, int occurrence = 0) const {
    return ::IsWindowEnabled(Button(caption, occurrence)) != FALSE;
  }
  void Click(const wchar_t* caption, int occurrence = 0) const { ReportToWindow(Button(caption, occurrence)); }
  // Posted: OK may show a message box before it returns.
  void Ok() const { ReportToWindow(Button(L"确定(&A)"), BN_CLICKED, false); }

 private:
  HWND window_;
};

struct SettingsTest : PromptCase {
  void SetUp() override {
    DeleteAutostart();
    PromptCase::SetUp();
  }
  void TearDown() override { DeleteAutostart(); }

  // What a case may have left: the Run value and Kavelin's logon tasks.
  static void DeleteAutostart() {
    DeleteRunValue();
    platform::win32::Win32TaskScheduler scheduler;
    for (const std::wstring& task : KavelinTasks()) (void)scheduler.Delete(platform::win32::Narrow(task));
  }

  static HWND OpenFromTray(const KavelinProcess& kavelin) {
    const bool chosen = kavelin.ChooseTrayItem(L"设置...");
    const HWND window = chosen ? WaitForDialog(kavelin) : nullptr;
    if (window == nullptr) {
      // What the desktop shows instead, to tell a lost menu choice from a dialog that did not open.
      ADD_FAILURE() << (chosen ? "no settings dialog after the tray's choice" : "no tray menu");
      SaveScreenshot("settings-dialog-missing");
    }
    return window;
  }
  static HWND WaitForDialog(const KavelinProcess& kavelin) {
    HWND window = nullptr;
    WaitUntil([&] {
      window = kavelin.FindWindowOf(L"frm_Set", L"设置");
      return window != nullptr && ::IsWindowVisible(window);
    });
    return window;
  }
  static bool Closes(HWND window) {
    return WaitUntil([&] { return !::IsWindow(window); }, 5s);
  }
};

TEST_F(SettingsTest, FiltersChangedAtOkReachSetIniAtOnceAndTheNextDecisionFollowsThem) {
  ASSERT_TRUE(StartKavelin());
  const KavelinProcess& kavelin = Kavelin();
  const HWND window = OpenFromTray(kavelin);
  ASSERT_NE(window, nullptr);
  const SettingsDialog dialog(window);
  // A fixed tool window without minimise box or icon.
  EXPECT_NE(::GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOOLWINDOW, 0);
  EXPECT_EQ(::GetWindowLongPtrW(window, GWL_STYLE) & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX), 0);
  EXPECT_TRUE(dialog.Checked(L"记录操作日志(&L)"));
  EXPECT_TRUE(dialog.Checked(L"所有操作", 0));
  EXPECT_TRUE(dialog.Checked(L"屏幕右下(&X)"));
  EXPECT_FALSE(dialog.Checked(L"开机自动启动Kavelin(&A)"));
  EXPECT_TRUE(dialog.Enabled(L"自动操作", 1));
  SaveScreenshot("settings-dialog");

  dialog.Click(L"自动操作", 0);  // only automatic decisions are logged
  dialog.Click(L"显示信息窗口(&M)");
  EXPECT_TRUE(dialog.Checked(L"自动操作", 0));
  EXPECT_FALSE(dialog.Checked(L"所有操作", 0));
  EXPECT_FALSE(dialog.Enabled(L"自动操作", 1));  // the pop-up's filter follows its box at once
  dialog.Ok();
  ASSERT_TRUE(Closes(window));
  const std::string ini = folder_.Read(L"Set.ini");
  EXPECT_NE(ini.find("LoggerType=2\r\n"), std::string::npos) << ini;
  EXPECT_NE(ini.find("ShowMessage=0\r\n"), std::string::npos) << ini;

  // The user's decision is neither logged nor announced now.
  HelperRun run(helper_, L"--count");
  const HWND prompt = WaitForPromptOf(kavelin, helper_, run.Pid());
  ASSERT_NE(prompt, nullptr);
  PromptWindow(prompt).Decide(L"允许");
  EXPECT_TRUE(PromptCloses(kavelin));
  EXPECT_TRUE(WaitUntil([&] { return run.Counting(); }, 5s));
  EXPECT_FALSE(WaitUntil([&] { return !ShownPopUpText(kavelin).empty(); }, 1s));
  EXPECT_EQ(folder_.Read(L"Log.dat"), "");
}

// Drags a window by a point of its client area, with the mouse as the user
// moves it.
void DragBy(HWND window, POINT from, int dx, int dy) {
  ::ClientToScreen(window, &from);
  const auto send = [](DWORD flags, int x, int y) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dx = static_cast<LONG>(x * 65535 / (::GetSystemMetrics(SM_CXSCREEN) - 1));
    input.mi.dy = static_cast<LONG>(y * 65535 / (::GetSystemMetrics(SM_CYSCREEN) - 1));
    input.mi.dwFlags = flags | MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    ::SendInput(1, &input, sizeof input);
    ::Sleep(30);
  };
  send(0, from.x, from.y);
  send(MOUSEEVENTF_LEFTDOWN, from.x, from.y);
  for (int step = 1; step <= 10; ++step) send(0, from.x + dx * step / 10, from.y + dy * step / 10);
  send(MOUSEEVENTF_LEFTUP, from.x + dx, from.y + dy);
}

TEST_F(SettingsTest, ThePromptOpensWhereANewPositionSettingSaysAndWhereItWasDraggedUntilThen) {
  ASSERT_TRUE(StartKavelin());
  const KavelinProcess& kavelin = Kavelin();
  // Presents the helper once more; the prompt's window rectangle, then decided.
  const auto present = [&](const std::function<void(HWND)>& meanwhile = nullptr) {
    HelperRun run(helper_, L"--count");
    const HWND prompt = WaitForPromptOf(kavelin, helper_, run.Pid());
    RECT place{};
    if (prompt == nullptr) return place;
    ::GetWindowRect(prompt, &place);
    if (meanwhile) {
      meanwhile(prompt);
      ::GetWindowRect(prompt, &place);
    }
    PromptWindow(prompt).Decide(L"允许");
    PromptCloses(kavelin);
    return place;
  };
  const auto choosePosition = [&](const wchar_t* caption) {
    const HWND window = OpenFromTray(kavelin);
    if (window == nullptr) return;
    const SettingsDialog dialog(window);
    dialog.Click(caption);
    dialog.Ok();
    Closes(window);
  };
  const int screenWidth = ::GetSystemMetrics(SM_CXSCREEN), screenHeight = ::GetSystemMetrics(SM_CYSCREEN);
  const auto onePixelFrom = [](LONG a, LONG b) { return a - b <= 1 && b - a <= 1; };

  // Never moved: at the bottom right, then at once where a new setting says.
  const RECT corner = present();
  const LONG width = corner.right - corner.left, height = corner.bottom - corner.top;
  EXPECT_TRUE(onePixelFrom(corner.left, screenWidth - width - 40)) << corner.left;
  choosePosition(L"屏幕正中(&Z)");
  RECT opened{};
  const RECT centre = present([&](HWND prompt) {
    ::GetWindowRect(prompt, &opened);
    RECT client{};
    ::GetClientRect(prompt, &client);
    DragBy(prompt, {4, client.bottom - 4}, -150, -100);  // the window's bare surface
  });
  EXPECT_TRUE(onePixelFrom(opened.left, (screenWidth - width) / 2)) << opened.left;
  EXPECT_TRUE(onePixelFrom(opened.top, (screenHeight - height) / 2)) << opened.top;
  // Dragged: it opens where it was left, as long as the setting stays.
  const RECT dragged = present();
  EXPECT_NE(dragged.left, (screenWidth - width) / 2);
  EXPECT_EQ(dragged.left, centre.left);
  EXPECT_EQ(dragged.top, centre.top);
  EXPECT_EQ(present().left, centre.left);
  // The setting changed after the drag wins.
  choosePosition(L"屏幕右中(&Y)");
  const RECT middle = present();
  EXPECT_TRUE(onePixelFrom(middle.left, screenWidth - width - 40)) << middle.left;
  EXPECT_TRUE(onePixelFrom(middle.top, (screenHeight - height) / 2)) << middle.top;
}

// How long a step that goes through the task scheduler may take under Wine,
// which starts the scheduler's service on demand.
constexpr auto kSchedulerTime = 90s;

// Under Wine no path passes the check of who may change Kavelin's file: Wine
// names the Unix user as the owner of every file and folder, and no DACL set
// on them is kept. So each autostart here goes the way a user's does from a
// folder of their own: the offer to install for all users.
TEST_F(SettingsTest, AutostartFromAFolderUsersCanChangeOffersTheInstallAndNoLeavesEverythingAsItWas) {
  // An earlier Run value, which a refusal leaves alone.
  HKEY run = nullptr;
  ASSERT_EQ(::RegCreateKeyExW(HKEY_LOCAL_MACHINE, kRunKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &run, nullptr),
            ERROR_SUCCESS);
  const std::wstring old = L"\"C:\\Old\\Kavelin.exe\" /Min";
  ::RegSetValueExW(run, L"Kavelin", 0, REG_SZ, reinterpret_cast<const BYTE*>(old.c_str()),
                   static_cast<DWORD>((old.size() + 1) * sizeof(wchar_t)));
  ::RegCloseKey(run);
  folder_.Write(L"Set.ini", "[Set]\r\nInstall=1\r\nProtect=0\r\n");
  ASSERT_TRUE(StartKavelin());
  const KavelinProcess& kavelin = Kavelin();
  const HWND main = kavelin.WaitForWindow(L"frm_Main");
  ASSERT_NE(main, nullptr);
  // The main window says it, as it says when Kavelin is not elevated.
  const HWND notice = FindChild(main, L"Static", L"所在文件夹可被非管理员更改: 其它程序可以替换Kavelin");
  ASSERT_NE(notice, nullptr);
  EXPECT_TRUE(::IsWindowVisible(notice));
  const HWND link = FindChild(main, L"Static", L"设置");
  ASSERT_NE(link, nullptr);
  ClickControl(link);  // the status window's link
  const HWND window = WaitForDialog(kavelin);
  ASSERT_NE(window, nullptr);
  SettingsDialog(window).Click(L"开机自动启动Kavelin(&A)");
  SettingsDialog(window).Ok();
  const HWND box = kavelin.WaitForMessageBox();
  ASSERT_NE(box, nullptr);
  EXPECT_NE(MessageBoxText(box).find(L"是否为所有用户安装Kavelin"), std::wstring::npos);
  ClickButton(::GetDlgItem(box, IDNO));
  // What is registered is read back through the scheduler, which Wine may
  // start on demand.
  ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(window); }, kSchedulerTime));
  EXPECT_TRUE(KavelinTasks().empty());
  EXPECT_EQ(RunValue(), old);
  EXPECT_NE(folder_.Read(L"Set.ini").find("AutoStartup=0\r\n"), std::string::npos);
  EXPECT_TRUE(kavelin.Running());
}

// The system's programs folder as this prefix has it.
std::wstring ProgramFilesFolder() {
  wchar_t path[MAX_PATH] = {};
  const DWORD length = ::ExpandEnvironmentStringsW(L"%ProgramFiles%", path, MAX_PATH);
  return length > 0 && length <= MAX_PATH ? std::wstring(path) : std::wstring();
}

// The install folder and what is in it, removed (read-only files included).
void RemoveInstallFolder(const std::wstring& folder) {
  WIN32_FIND_DATAW found{};
  const HANDLE search = ::FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring path = folder + L"\\" + found.cFileName;
      if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) continue;
      ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
      ::DeleteFileW(path.c_str());
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
  }
  ::RemoveDirectoryW(folder.c_str());
}

TEST_F(SettingsTest, InstallForAllUsersCopiesRegistersTheCopyAndHandsOverToIt) {
  const std::wstring installed = ProgramFilesFolder() + L"\\Kavelin";
  ASSERT_NE(installed, L"\\Kavelin");
  RemoveInstallFolder(installed);
  folder_.Write(L"Set.ini", "[Set]\r\nInstall=1\r\nProtect=0\r\n");
  folder_.Write(L"Trust.dat", TrustDatTrusting(folder_.PathOf(L"Kavelin.exe")));
  ASSERT_TRUE(StartKavelin());
  const KavelinProcess& kavelin = Kavelin();
  const HWND window = OpenFromTray(kavelin);
  ASSERT_NE(window, nullptr);
  SettingsDialog(window).Click(L"开机自动启动Kavelin(&A)");
  SettingsDialog(window).Ok();
  HWND box = kavelin.WaitForMessageBox();
  ASSERT_NE(box, nullptr);
  ClickButton(::GetDlgItem(box, IDYES));
  // Said before it ends, once the task is registered: the copy left here is
  // no longer used.
  const HWND offer = box;
  ASSERT_TRUE(WaitUntil(
      [&] {
        box = kavelin.FindWindowOf(L"#32770");
        return box != nullptr && box != offer && ::IsWindowVisible(box);
      },
      kSchedulerTime));
  const std::wstring said = MessageBoxText(box);
  EXPECT_NE(said.find(L"Kavelin已为所有用户安装到 " + installed + L", 现在从那里运行。"), std::wstring::npos)
      << platform::win32::Narrow(said);
  EXPECT_NE(said.find(L"这里的 " + folder_.PathOf(L"Kavelin.exe") + L" 已不再使用。"), std::wstring::npos);
  ClickButton(::GetDlgItem(box, IDOK));
  ASSERT_TRUE(kavelin.WaitForExit());

  // Copied: the program, its rules and its settings (autostart ticked).
  const std::string copy = [&] {
    std::string bytes;
    const HANDLE file = ::CreateFileW((installed + L"\\Set.ini").c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return bytes;
    char buffer[4096];
    DWORD read = 0;
    while (::ReadFile(file, buffer, sizeof(buffer), &read, nullptr) != FALSE && read > 0) bytes.append(buffer, read);
    ::CloseHandle(file);
    return bytes;
  }();
  EXPECT_NE(copy.find("AutoStartup=1\r\n"), std::string::npos) << copy;
  EXPECT_NE(::GetFileAttributesW((installed + L"\\Trust.dat").c_str()), INVALID_FILE_ATTRIBUTES);
  // Registered: Wine keeps the task by its name only.
  EXPECT_EQ(KavelinTasks().size(), 1u);
  EXPECT_EQ(RunValue(), L"");
  // Handed over: the copy runs, started by the Kavelin that ended.
  std::vector<DWORD> started;
  EXPECT_TRUE(WaitUntil([&] { return !(started = ChildrenNamed(kavelin.Pid(), L"Kavelin.exe")).empty(); }));
  for (const DWORD pid : started) {
    EXPECT_EQ(ImagePathOf(pid), installed + L"\\Kavelin.exe");
    EXPECT_TRUE(WaitUntil([&] { return FindTopWindow(pid, L"frm_Main", nullptr, false) != nullptr; }));
    const HANDLE process = ::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid);
    if (process != nullptr) {
      ::TerminateProcess(process, 0);
      ::WaitForSingleObject(process, 5000);
      ::CloseHandle(process);
    }
  }
  RemoveInstallFolder(installed);
}

TEST_F(SettingsTest, CancelEscAndTheCloseBoxChangeNothing) {
  ASSERT_TRUE(StartKavelin());
  const KavelinProcess& kavelin = Kavelin();
  const std::string before = folder_.Read(L"Set.ini");
  const auto leave = [](HWND window, int how) {
    switch (how) {
      case 0: ReportToWindow(SettingsDialog(window).Button(L"取消(&C)")); break;
      // Esc reaches the dialog through the keyboard handling of Kavelin's message loop.
      case 1: ::PostMessageW(SettingsDialog(window).Button(L"开启声音提示(&S)"), WM_KEYDOWN, VK_ESCAPE, 0); break;
      default: ::PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0); break;
    }
  };
  for (int how = 0; how < 3; ++how) {
    const HWND window = OpenFromTray(kavelin);
    ASSERT_NE(window, nullptr) << how;
    const SettingsDialog dialog(window);
    for (const wchar_t* box : {L"记录操作日志(&L)", L"显示信息窗口(&M)", L"开启声音提示(&S)", L"启动后不显示主界面(&H)",
                               L"开机自动启动Kavelin(&A)"}) {
      dialog.Click(box);
    }
    dialog.Click(L"屏幕正中(&Z)");
    leave(window, how);
    ASSERT_TRUE(Closes(window)) << how;
    EXPECT_EQ(folder_.Read(L"Set.ini"), before) << how;
    EXPECT_EQ(RunValue(), L"") << how;
  }
  const HWND window = OpenFromTray(kavelin);
  ASSERT_NE(window, nullptr);
  const SettingsDialog dialog(window);
  EXPECT_TRUE(dialog.Checked(L"记录操作日志(&L)"));
  EXPECT_FALSE(dialog.Checked(L"开启声音提示(&S)"));
  EXPECT_TRUE(dialog.Checked(L"屏幕右下(&X)"));
  leave(window, 0);
}

}  // namespace
}  // namespace kavelin::e2e
