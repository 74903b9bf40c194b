// The log viewer "日志" of the real Kavelin.exe: opened from the tray after
// decisions at the prompt, its rows and status line, "保存日志..." through the
// real save dialog, "清除日志" answered No and Yes, and "200%比例显示" (also on
// an emptied log).
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>

#include <array>
#include <string>

#include "kavelin_driver.h"
#include "log/log_record.h"
#include "log/log_rows.h"
#include "platform/ansi_codec.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/win32_file_system.h"
#include "prompt_case.h"
#include "prompt_rig.h"

namespace kavelin::e2e {
namespace {

std::wstring ClipboardText() {
  std::wstring text;
  if (!::OpenClipboard(nullptr)) return text;
  if (const HANDLE data = ::GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* locked = static_cast<const wchar_t*>(::GlobalLock(data))) {
      text = locked;
      ::GlobalUnlock(data);
    }
  }
  ::CloseClipboard();
  return text;
}

std::wstring DocumentsFolder() {
  std::wstring path;
  PWSTR found = nullptr;
  if (SUCCEEDED(::SHGetKnownFolderPath(FOLDERID_Documents, 0, nullptr, &found))) path = found;
  ::CoTaskMemFree(found);
  return path;
}

// The context menu's items, separators left out.
enum MenuItem { kRefresh, kLarge, kLocate, kCopy, kSave, kClear };

struct LogViewerTest : PromptCase {
  static HWND OpenViewer(const KavelinProcess& kavelin) {
    if (!kavelin.ChooseTrayItem(L"查看日志")) return nullptr;
    HWND window = nullptr;
    WaitUntil([&] {
      window = kavelin.FindWindowOf(L"frm_Log", L"日志");
      return window != nullptr && ::IsWindowVisible(window);
    });
    return window;
  }
  static std::wstring Status(HWND viewer) { return WindowText(FindChild(viewer, STATUSCLASSNAMEW)); }
  static HWND List(HWND viewer) { return FindChild(viewer, WC_LISTVIEWW); }
  static int Rows(HWND viewer) { return static_cast<int>(::SendMessageW(List(viewer), LVM_GETITEMCOUNT, 0, 0)); }
  // Right-clicks the list at a point and chooses a menu item.
  static bool Choose(const KavelinProcess& kavelin, HWND viewer, MenuItem item, POINT at = {20, 8}) {
    RightClickAt(List(viewer), at);
    const HWND menu = kavelin.WaitForMenu();
    return menu != nullptr && ChooseMenuItem(menu, item);
  }
  // What "保存日志..." must write: every row of Log.dat with CR LF, in the ANSI code page.
  [[nodiscard]] std::string ExpectedText() const {
    platform::win32::Win32FileSystem files;
    LogRows rows;
    rows.ReadLog(files, platform::win32::Narrow(folder_.PathOf(L"Log.dat")));
    std::string text;
    for (std::int64_t row = 1; row <= rows.RowCount(); ++row) text += platform::Utf8ToAnsi(rows.RowText(row)) + "\r\n";
    return text;
  }
};

TEST_F(LogViewerTest, DecisionsShowNewestFirstAndSaveAndClearWork) {
  ASSERT_TRUE(StartKavelin());
  const KavelinProcess& kavelin = Kavelin();
  for (const wchar_t* choice : {L"允许", L"阻止"}) {
    HelperRun run(helper_, L"--count");
    const HWND prompt = WaitForPromptOf(kavelin, helper_, run.Pid());
    ASSERT_NE(prompt, nullptr);
    PromptWindow(prompt).Decide(choice);
    ASSERT_TRUE(PromptCloses(kavelin));
  }
  ASSERT_EQ(folder_.Read(L"Log.dat").size(), 2 * kLogRecordSize);

  const HWND viewer = OpenViewer(kavelin);
  ASSERT_NE(viewer, nullptr);
  EXPECT_EQ(Status(viewer), L"日志-> 2");
  EXPECT_EQ(Rows(viewer), 14);
  ::Sleep(1000);  // the list draws its rows once it has taken its place
  SaveScreenshot("log-viewer");

  // "复制" on the newest record's program row (the second row) puts the whole row on the clipboard.
  const HWND list = List(viewer);
  RECT header{}, client{};
  ::GetWindowRect(FindChild(list, L"SysHeader32"), &header);
  ::GetClientRect(list, &client);
  const int top = header.bottom - header.top;
  const int perPage = static_cast<int>(::SendMessageW(list, LVM_GETCOUNTPERPAGE, 0, 0));
  ASSERT_GT(perPage, 0);
  const int rowHeight = (client.bottom - top) / perPage;
  ASSERT_TRUE(Choose(kavelin, viewer, kCopy, {20, top + rowHeight + rowHeight / 2}));
  EXPECT_EQ(::SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0), 1);
  EXPECT_TRUE(WaitUntil([&] { return ClipboardText() == L"程序> " + helper_.Path(); }, 5s)) << ClipboardText();
  // A right click below the last row leaves no row selected.
  RightClickAt(list, {20, client.bottom - 4});
  const HWND menu = kavelin.WaitForMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(::SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0), 0);
  ::PostMessageW(menu, WM_KEYDOWN, VK_ESCAPE, 0);
  ASSERT_TRUE(WaitUntil([&] { return !::IsWindowVisible(menu); }));

  // "定位" shows the program in Explorer, which may leave Kavelin's current
  // folder elsewhere; the save dialog does not follow it.
  ASSERT_TRUE(Choose(kavelin, viewer, kLocate, {20, top + rowHeight + rowHeight / 2}));
  EXPECT_TRUE(WaitUntil([&] { return !ChildrenNamed(kavelin.Pid(), L"explorer.exe").empty(); }, 5s));
  EndChildrenNamed(kavelin.Pid(), L"explorer.exe");
  const auto openSaveDialog = [&] {
    HWND dialog = nullptr;
    if (!Choose(kavelin, viewer, kSave)) return dialog;
    WaitUntil([&] {
      dialog = kavelin.FindWindowOf(L"#32770", L"保存");
      return dialog != nullptr && ::IsWindowVisible(dialog);
    });
    return dialog;
  };
  // The first save opens in the documents folder, its type described.
  HWND dialog = openSaveDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(::lstrcmpiW(DialogFolder(dialog).c_str(), DocumentsFolder().c_str()), 0)
      << DialogFolder(dialog) << L" " << DocumentsFolder();
  std::array<wchar_t, 64> type{};
  ::SendMessageW(::GetDlgItem(dialog, 0x470), WM_GETTEXT, type.size(), reinterpret_cast<LPARAM>(type.data()));
  EXPECT_STREQ(type.data(), L"文本文件 (*.txt)");
  // A name typed without extension gets ".txt".
  HWND name = ::GetDlgItem(dialog, 0x47C);  // the name box: an edit inside a combo box
  if (name != nullptr && FindChild(name, L"Edit") != nullptr) name = FindChild(name, L"Edit");
  if (name == nullptr) name = ::GetDlgItem(dialog, 0x480);
  ASSERT_NE(name, nullptr);
  const std::wstring typed = folder_.PathOf(L"saved log");
  ::SendMessageW(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(typed.c_str()));
  ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                 reinterpret_cast<LPARAM>(::GetDlgItem(dialog, IDOK)));
  ASSERT_TRUE(WaitUntil([&] { return folder_.Exists(L"saved log.txt"); }));
  EXPECT_TRUE(WaitUntil([&] { return folder_.Read(L"saved log.txt") == ExpectedText(); }, 5s));
  // The next opens where the log was saved.
  ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(dialog); }));
  dialog = openSaveDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(::lstrcmpiW(DialogFolder(dialog).c_str(), folder_.Path().c_str()), 0)
      << DialogFolder(dialog) << L" " << folder_.Path();
  ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                 reinterpret_cast<LPARAM>(::GetDlgItem(dialog, IDCANCEL)));
  ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(dialog); }));

  // "清除日志": No leaves the file, Yes empties it and the list.
  const std::string logged = folder_.Read(L"Log.dat");
  for (const wchar_t* answer : {L"否(&N)", L"是(&Y)"}) {
    ASSERT_TRUE(Choose(kavelin, viewer, kClear));
    const HWND box = kavelin.WaitForMessageBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(MessageBoxText(box), L"确认清除?");
    HWND button = FindChild(box, L"Button", answer);
    if (button == nullptr) button = FindChild(box, L"Button", std::wstring(answer).substr(0, 1).c_str());
    ASSERT_NE(button, nullptr) << answer;
    ClickButton(button);
    ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(box); }));
    if (std::wstring(answer) == L"否(&N)") {
      EXPECT_EQ(folder_.Read(L"Log.dat"), logged);
      EXPECT_EQ(Rows(viewer), 14);
    }
  }
  EXPECT_TRUE(WaitUntil([&] { return folder_.Read(L"Log.dat").empty() && Rows(viewer) == 0; }));
  EXPECT_EQ(Status(viewer), L"当前没有日志");
}

TEST_F(LogViewerTest, LargeShowIsWrittenAtOnceShowsLargeIconsAndTurnsBackOnAnEmptyLog) {
  ASSERT_TRUE(StartKavelin());
  const KavelinProcess& kavelin = Kavelin();
  {
    HelperRun run(helper_, L"--count");
    const HWND prompt = WaitForPromptOf(kavelin, helper_, run.Pid());
    ASSERT_NE(prompt, nullptr);
    PromptWindow(prompt).Decide(L"以后不再拦截", 2);
    ASSERT_TRUE(PromptCloses(kavelin));
  }
  const HWND viewer = OpenViewer(kavelin);
  ASSERT_NE(viewer, nullptr);
  const auto rowsPerPage = [&] { return ::SendMessageW(List(viewer), LVM_GETCOUNTPERPAGE, 0, 0); };
  const LRESULT smallRows = rowsPerPage();
  ASSERT_TRUE(Choose(kavelin, viewer, kLarge));
  EXPECT_TRUE(WaitUntil([&] { return folder_.Read(L"Set.ini").find("LargeShow=1\r\n") != std::string::npos; }));
  // 32-pixel icons and a 12-point font: fewer rows fit the same list.
  EXPECT_TRUE(WaitUntil([&] { return rowsPerPage() * 3 < smallRows * 2; })) << smallRows << " " << rowsPerPage();
  EXPECT_EQ(Rows(viewer), 7);
  ::Sleep(1000);
  SaveScreenshot("log-viewer-200");

  // An empty log can still be shown at the normal size again.
  ASSERT_TRUE(Choose(kavelin, viewer, kClear));
  const HWND box = kavelin.WaitForMessageBox();
  ASSERT_NE(box, nullptr);
  HWND yes = FindChild(box, L"Button", L"是(&Y)");
  if (yes == nullptr) yes = FindChild(box, L"Button", L"是");
  ASSERT_NE(yes, nullptr);
  ClickButton(yes);
  ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(box) && Rows(viewer) == 0; }));
  // The emptied Log.dat is read-only, as between any two records.
  const DWORD attributes = ::GetFileAttributesW(folder_.PathOf(L"Log.dat").c_str());
  ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
  EXPECT_NE(attributes & FILE_ATTRIBUTE_READONLY, 0u);
  ASSERT_TRUE(Choose(kavelin, viewer, kLarge));
  EXPECT_TRUE(WaitUntil([&] { return folder_.Read(L"Set.ini").find("LargeShow=0\r\n") != std::string::npos; }));
  EXPECT_TRUE(WaitUntil([&] { return rowsPerPage() == smallRows; })) << smallRows << " " << rowsPerPage();
  ::PostMessageW(viewer, WM_CLOSE, 0, 0);
  EXPECT_TRUE(WaitUntil([&] { return !::IsWindow(viewer); }));
}

}  // namespace
}  // namespace kavelin::e2e
