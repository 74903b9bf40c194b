// The rule manager and the recent-programs picker of the real Kavelin.exe:
// opened from the status window, their lists read back from the window,
// rules deleted, added through the real open dialog and from the shell's
// records of started programs, and copied to the clipboard.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>
#include <dlgs.h>

#include <algorithm>
#include <string>
#include <vector>

#include "kavelin_driver.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/win32_file_system.h"
#include "prompt_rig.h"
#include "rules/recent_programs.h"
#include "rules/rule_record.h"
#include "support/record_files.h"
#include "facts/file_facts.h"

namespace kavelin::e2e {
namespace {

using platform::win32::Narrow;
using platform::win32::Widen;

// Hashes the file through the project's own GetFileMd5 on the real file system, so the expected
// hash is computed the same way as the one Kavelin stores.
std::string Md5Of(const std::wstring& path) {
  platform::win32::Win32FileSystem files;
  return GetFileMd5(files, Narrow(path));
}

// Builds a rule record for Trust.dat; the hash defaults to empty, as for the ban on p4 below.
RuleRecord Rule(const std::wstring& path, std::int32_t kind, const std::string& hash = {}) {
  RuleRecord rule;
  rule.Path.Assign(Narrow(path));
  rule.Hash.Assign(hash);
  rule.Kind = kind;
  return rule;
}

// Concatenates the encoded records in the given order into Trust.dat's bytes; the tests use it
// both to seed the file and to compare it byte for byte after deletions, so record order matters.
std::string Bytes(const std::vector<RuleRecord>& rules) {
  std::string bytes;
  for (const auto& rule : rules) {
    const RuleRecordBytes record = EncodeRuleRecord(rule);
    bytes.append(reinterpret_cast<const char*>(record.data()), record.size());
  }
  return bytes;
}

// Yields empty text when the clipboard cannot be opened or holds no Unicode text, so a polling
// wait simply tries again.
std::wstring ClipboardText() {
  std::wstring text;
  if (!::OpenClipboard(nullptr)) return text;
  if (HANDLE data = ::GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* chars = static_cast<const wchar_t*>(::GlobalLock(data))) {
      text = chars;
      ::GlobalUnlock(data);
    }
  }
  ::CloseClipboard();
  return text;
}

// The rule manager on screen.
class RulesWindow {
 public:
  // The list views are gathered once, when the wrapper is made; a window whose lists appear later
  // needs a new wrapper.
  explicit RulesWindow(HWND window) : window_(window), lists_(Children(window, L"SysListView32")) {}
  [[nodiscard]] HWND Handle() const noexcept { return window_; }
  // List uses at(), which throws for a missing index, so every case asserts Complete before
  // reading a list.
  [[nodiscard]] bool Complete() const { return lists_.size() == 3; }
  // 0 programs, 1 parents, 2 bans.
  [[nodiscard]] HWND List(int list) const { return lists_.at(static_cast<std::size_t>(list)); }
  [[nodiscard]] std::vector<std::wstring> Paths(int list) const { return ListTexts(List(list), 0); }
  [[nodiscard]] std::wstring Status() const { return WindowText(FindChild(window_, L"msctls_statusbar32")); }
  [[nodiscard]] HWND Button(const wchar_t* caption) const { return FindChild(window_, L"Button", caption); }
  // The list index doubles as the tab index; the wait fails after 5s unless that list is visible
  // and the status bar shows the expected count.
  bool ShowTab(int tab, const std::wstring& status) const {
    ClickTab(FindChild(window_, L"SysTabControl32"), tab);
    return WaitUntil([&] { return ::IsWindowVisible(List(tab)) && Status() == status; }, 5s);
  }

 private:
  HWND window_;
  std::vector<HWND> lists_;
};

struct RuleManagerTest : ::testing::Test {
  TempFolder Folder;

  // With protect false the file carries Protect=0; with true the key is left out.
  void Settings(bool protect) {
    Folder.Write(L"Set.ini", protect ? "[Set]\r\nInstall=1\r\n" : "[Set]\r\nInstall=1\r\nProtect=0\r\n");
  }
  // The status window's first "查看", clicked.
  [[nodiscard]] RulesWindow Open(const KavelinProcess& kavelin) const {
    const HWND main = kavelin.WaitForWindow(L"frm_Main");
    const HWND view = FindChild(main, L"Static", L"查看");
    ClickControl(view);
    const HWND window = kavelin.WaitForWindow(L"frm_Trust", L"规则");
    // The result of this wait is not checked here; callers catch a missing or hidden window with
    // their assertions on Handle and Complete.
    WaitUntil([&] { return window != nullptr && ::IsWindowVisible(window); }, 5s);
    return RulesWindow(window);
  }
  // Reads Trust.dat afresh on each call, so polling it inside WaitUntil sees Kavelin's writes as
  // they land.
  [[nodiscard]] std::vector<RuleRecord> Stored() const { return test::RuleRecordsIn(Folder.Read(L"Trust.dat")); }
  // Answers the next message box with the button given; returns its text.
  std::wstring Answer(const KavelinProcess& kavelin, int button) const {
    const HWND box = kavelin.WaitForMessageBox();
    // No box within the wait gives empty text, which the caller's comparison then reports.
    if (box == nullptr) return {};
    const std::wstring text = MessageBoxText(box);
    ClickButton(::GetDlgItem(box, button));
    // Waits for the box to be destroyed so the next WaitForMessageBox cannot find this same box
    // again.
    WaitUntil([&] { return !::IsWindow(box); }, 5s);
    return text;
  }
};

TEST_F(RuleManagerTest, StatusLinkOpensTheListsOfTrustDatAndDeletesRenumberAndCopyLinesUp) {
  Settings(false);
  // Each hash is 32 characters, the length of an MD5 in hex; the ban on p4 carries none.
  const std::string hash1(32, '1'), hash3(32, '3'), hash5(32, '5'), hash2(32, '2');
  const std::vector<RuleRecord> rules = {Rule(L"C:\\p1.exe", 0, hash1), Rule(L"C:\\父\\p2.exe", 1, hash2),
                                         Rule(L"C:\\p3.exe", 0, hash3), Rule(L"C:\\p4.exe", 2),
                                         Rule(L"C:\\p5.exe", 0, hash5)};
  Folder.Write(L"Trust.dat", Bytes(rules));
  KavelinProcess kavelin(Folder);
  ASSERT_TRUE(kavelin.WaitUntilIdle());
  const RulesWindow window = Open(kavelin);
  ASSERT_NE(window.Handle(), nullptr);
  ASSERT_TRUE(window.Complete());
  // The programs list holds only the kind-0 rules, newest first: p5, p3, p1 reverses their order
  // in Trust.dat, while kinds 1 and 2 go to the parents and bans lists.
  EXPECT_EQ(window.Paths(0), (std::vector<std::wstring>{L"C:\\p5.exe", L"C:\\p3.exe", L"C:\\p1.exe"}));
  EXPECT_EQ(ListTexts(window.List(0), 1), (std::vector<std::wstring>{Widen(hash5), Widen(hash3), Widen(hash1)}));
  EXPECT_EQ(window.Paths(1), std::vector<std::wstring>{L"C:\\父\\p2.exe"});
  EXPECT_EQ(window.Paths(2), std::vector<std::wstring>{L"C:\\p4.exe"});
  // The status bar counts the list that is shown: 3 programs here, 1 on each of the other tabs
  // below.
  EXPECT_EQ(window.Status(), L"规则数-> 3");
  SaveScreenshot("rule-manager");
  EXPECT_TRUE(window.ShowTab(1, L"规则数-> 1"));
  SaveScreenshot("rule-manager-parents");
  EXPECT_TRUE(window.ShowTab(2, L"规则数-> 1"));
  SaveScreenshot("rule-manager-banned");
  EXPECT_TRUE(window.ShowTab(0, L"规则数-> 3"));

  // Record 3 goes; p5 is record 4 then, and deleting it next removes p5.
  SelectListItem(window.List(0), 1);
  ClickButton(window.Button(L"删除(&D)"));
  EXPECT_EQ(Answer(kavelin, IDYES), L"确认删除?");
  ASSERT_TRUE(WaitUntil([&] { return Stored().size() == 4; }));
  // The remaining records keep their order in the file; only the deleted one drops out.
  EXPECT_EQ(Folder.Read(L"Trust.dat"), Bytes({rules[0], rules[1], rules[3], rules[4]}));
  SelectListItem(window.List(0), 0);
  ClickButton(window.Button(L"删除(&D)"));
  EXPECT_EQ(Answer(kavelin, IDYES), L"确认删除?");
  ASSERT_TRUE(WaitUntil([&] { return Stored().size() == 3; }));
  EXPECT_EQ(Folder.Read(L"Trust.dat"), Bytes({rules[0], rules[1], rules[3]}));
  EXPECT_EQ(window.Paths(0), std::vector<std::wstring>{L"C:\\p1.exe"});
  EXPECT_EQ(window.Status(), L"规则数-> 1");

  // Nothing selected: delete says so.
  ClickButton(window.Button(L"删除(&D)"));
  // The delete left one item and no selection, so this box has only OK to press.
  EXPECT_EQ(Answer(kavelin, IDOK), L"没有选择");

  // Copy from the context menu: the hash lined up at column 51.
  ClickButton(window.Button(L"全选(&L)"));
  ASSERT_TRUE(WaitUntil([&] { return ListSelectedCount(window.List(0)) == 1; }));
  RECT list{};
  ::GetClientRect(window.List(0), &list);
  RightClickControl(window.List(0), 40, 30);
  ASSERT_TRUE(ChooseFromPopupMenu(kavelin.Pid(), 3));
  // "C:\p1.exe" is 9 characters; 41 spaces bring the line to 50, so the hash starts at column 51.
  const std::wstring expected = L"C:\\p1.exe" + std::wstring(41, L' ') + Widen(hash1) + L"\r\n";
  EXPECT_TRUE(WaitUntil([&] { return ClipboardText() == expected; }, 5s)) << Narrow(ClipboardText());
}

TEST_F(RuleManagerTest, CustomAddThroughTheOpenDialogStoresTheProgramWithItsMd5) {
  Settings(false);
  HelperProgram helper(Folder, L"tools\\helper.exe");
  ASSERT_TRUE(helper.Copied());
  KavelinProcess kavelin(Folder);
  ASSERT_TRUE(kavelin.WaitUntilIdle());
  const RulesWindow window = Open(kavelin);
  ASSERT_TRUE(window.Complete());
  ClickButton(window.Button(L"   添加(&A)↓"));
  // A new wrapper is not needed later: the manager's list views are the same windows when the rule
  // arrives.
  ASSERT_TRUE(ChooseFromPopupMenu(kavelin.Pid(), 2));  // "自定义..."
  const HWND dialog = kavelin.WaitForWindow(L"#32770", L"选择文件");
  ASSERT_NE(dialog, nullptr);
  // The old-style open dialog names its file field edt1, the Explorer-style one a combo box cmb13;
  // whichever exists takes the path.
  HWND name = ::GetDlgItem(dialog, edt1);
  if (name == nullptr) name = ::GetDlgItem(dialog, cmb13);
  ::SendMessageW(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(helper.Path().c_str()));
  ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(WaitUntil([&] { return Stored().size() == 1; }));
  const RuleRecord stored = Stored()[0];
  // Kind 0 is a program rule, the kind shown in list 0.
  EXPECT_EQ(stored.Kind, 0);
  EXPECT_EQ(stored.Path.Read(), Narrow(helper.Path()));
  EXPECT_EQ(stored.Hash.Read(), Md5Of(helper.Path()));
  EXPECT_TRUE(WaitUntil([&] { return window.Paths(0) == std::vector<std::wstring>{helper.Path()}; }, 5s));
}

TEST_F(RuleManagerTest, ABannedProgramIsEndedUnaskedAndDeletingTheBanLetsItBePresentedAgain) {
  Settings(true);
  HelperProgram helper(Folder, L"banned.exe");
  ASSERT_TRUE(helper.Copied());
  // Kind 2 is a ban; the file holds only this rule.
  Folder.Write(L"Trust.dat", Bytes({Rule(helper.Path(), 2)}));
  KavelinProcess kavelin(Folder);
  ASSERT_TRUE(kavelin.WaitUntilIdle());
  {
    // Without its marker folder (or, on Windows, with its manifest inside,
    // which the folder does not stop) the program starts: Kavelin ends it
    // before it counts, unasked.
    HelperRun banned(helper, L"--count");
    // Ended in its first moment, it can take Wine's CreateProcess down with
    // it; the log below says who ended it.
    if (banned.Started()) {
      EXPECT_TRUE(banned.Ended(5s));
      // A zero count shows the helper was ended before its counting loop ever ran.
      EXPECT_EQ(banned.Counter(), 0);
    }
    EXPECT_EQ(VisiblePrompt(kavelin), nullptr);
    ASSERT_TRUE(WaitUntil([&] { return !Folder.Read(L"Log.dat").empty(); }, 5s));
    const auto logged = test::LogRecordsIn(Folder.Read(L"Log.dat"));
    // Exactly one log record: the automatic ban, with no prompt and no decision by the user.
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].Mode, LogMode::AutoBan);
    EXPECT_EQ(logged[0].ImagePath.Read(), platform::win32::Narrow(helper.Path()));
  }
  // Made here so that deleting the ban can be seen to remove it again.
  ASSERT_TRUE(::CreateDirectoryW((helper.Path() + L".MANIFEST").c_str(), nullptr));
  const RulesWindow window = Open(kavelin);
  ASSERT_TRUE(window.Complete());
  ASSERT_TRUE(window.ShowTab(2, L"规则数-> 1"));
  SelectListItem(window.List(2), 0);
  ClickButton(window.Button(L"删除(&D)"));
  EXPECT_EQ(Answer(kavelin, IDYES), L"确认删除?");
  ASSERT_TRUE(WaitUntil([&] { return Stored().empty(); }));
  // After the ban's deletion the .MANIFEST folder is gone as well.
  EXPECT_EQ(::GetFileAttributesW((helper.Path() + L".MANIFEST").c_str()), INVALID_FILE_ATTRIBUTES);

  HelperRun run(helper, L"--count");
  ASSERT_TRUE(run.Started());
  // With the ban gone, the same program reaches the prompt instead of being ended.
  const HWND prompt = WaitForPromptOf(kavelin, helper, run.Pid());
  ASSERT_NE(prompt, nullptr);
  PromptWindow(prompt).Decide(L"允许");
  EXPECT_TRUE(PromptCloses(kavelin));
}

TEST_F(RuleManagerTest, ARuleStoredAtThePromptShowsInTheOpenManager) {
  Settings(true);
  HelperProgram helper(Folder, L"trusted.exe");
  ASSERT_TRUE(helper.Copied());
  KavelinProcess kavelin(Folder);
  ASSERT_TRUE(kavelin.WaitUntilIdle());
  const RulesWindow window = Open(kavelin);
  ASSERT_TRUE(window.Complete());
  HelperRun run(helper, L"--count");
  const HWND prompt = WaitForPromptOf(kavelin, helper, run.Pid());
  ASSERT_NE(prompt, nullptr);
  // Trust item 0 is chosen in the combo box along with the option that stores a rule.
  PromptWindow(prompt).Decide(L"以后不再拦截", 0);
  EXPECT_TRUE(WaitUntil(
      [&] {
        const auto paths = window.Paths(0);
        // The newest program rule heads the list, so the front entry is the one just stored.
        return !paths.empty() && paths.front() == helper.Path();
      },
      5s));
  EXPECT_TRUE(WaitUntil([&] { return window.Status() == L"规则数-> 1"; }, 5s));
  ASSERT_EQ(Stored().size(), 1u);
}

// Values under the shell's key of started programs, removed afterwards.
class UserAssistValues {
 public:
  // Creation can fail and leave key_ null; the value calls then fail and nothing is added.
  UserAssistValues() {
    ::RegCreateKeyExW(HKEY_CURRENT_USER, Widen(kUserAssistProgramsKey).c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                      &key_, nullptr);
  }
  ~UserAssistValues() {
    // Only the values this object added are deleted; other values under the key stay.
    for (const auto& name : names_) ::RegDeleteValueW(key_, name.c_str());
    if (key_ != nullptr) ::RegCloseKey(key_);
  }
  UserAssistValues(const UserAssistValues&) = delete;
  UserAssistValues& operator=(const UserAssistValues&) = delete;
  // As the shell records a program: its path with letters rotated, 72 bytes of counts.
  void Add(const std::wstring& path) {
    // The value name is the path rotated with the project's Rot13, the form the picker reads back.
    const std::wstring name = Widen(Rot13(Narrow(path)));
    // 72 zero bytes of counts.
    const BYTE counts[72] = {};
    ::RegSetValueExW(key_, name.c_str(), 0, REG_BINARY, counts, sizeof(counts));
    names_.push_back(name);
  }

 private:
  HKEY key_ = nullptr;
  std::vector<std::wstring> names_;
};

// Whether upper lies above lower among the top-level windows.
bool Above(HWND upper, HWND lower) {
  // Walks the z-order downward from upper; finding lower means it lies below. The same window, or
  // one above upper, gives false.
  for (HWND next = ::GetWindow(upper, GW_HWNDNEXT); next != nullptr; next = ::GetWindow(next, GW_HWNDNEXT)) {
    if (next == lower) return true;
  }
  return false;
}

// A helper copy with bytes of its own at the end, so that its hash is its own.
void MakeDistinct(const HelperProgram& program, char mark) {
  // Opened for appending only; one extra byte per copy gives a, b and c three different MD5s, so
  // their rules cannot match by hash.
  const HANDLE file = ::CreateFileW(program.Path().c_str(), FILE_APPEND_DATA, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  DWORD written = 0;
  ::WriteFile(file, &mark, 1, &written, nullptr);
  ::CloseHandle(file);
}

TEST_F(RuleManagerTest, PickerListsTheShellsProgramsAndAddAllReportsTheDuplicatesOnce) {
  Settings(false);
  HelperProgram a(Folder, L"a.exe"), b(Folder, L"b.exe"), c(Folder, L"c.exe");
  ASSERT_TRUE(a.Copied() && b.Copied() && c.Copied());
  MakeDistinct(a, 'a');
  MakeDistinct(b, 'b');
  MakeDistinct(c, 'c');
  UserAssistValues shell;
  for (const auto* program : {&a, &b, &c}) shell.Add(program->Path());
  // a and b are already trusted with their own hashes; only c is new to Trust.dat.
  Folder.Write(L"Trust.dat", Bytes({Rule(a.Path(), 0, Md5Of(a.Path())), Rule(b.Path(), 0, Md5Of(b.Path()))}));
  KavelinProcess kavelin(Folder);
  ASSERT_TRUE(kavelin.WaitUntilIdle());
  const RulesWindow window = Open(kavelin);
  ASSERT_TRUE(window.Complete());
  const auto openPicker = [&] {
    ClickButton(window.Button(L"   添加(&A)↓"));
    // Menu item 1 opens the picker; if the menu choice fails the lambda returns null and the
    // assertion that follows stops the case.
    return ChooseFromPopupMenu(kavelin.Pid(), 1) ? kavelin.WaitForWindow(L"frm_App", L"最近的程序")  // "最近使用的程序"
                                                 : nullptr;
  };
  // Closed with its close box, the picker leaves the manager active, in front
  // of Kavelin's main window.
  HWND picker = openPicker();
  ASSERT_NE(picker, nullptr);
  ::PostMessageW(picker, WM_CLOSE, 0, 0);
  ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(picker); }));
  EXPECT_TRUE(WaitUntil([&] { return ::GetForegroundWindow() == window.Handle(); }, 2s));
  EXPECT_TRUE(Above(window.Handle(), kavelin.MainWindow()));
  picker = openPicker();
  ASSERT_NE(picker, nullptr);
  const HWND list = FindChild(picker, L"SysListView32");
  // At least three, since the machine's own recorded programs may be listed too.
  ASSERT_TRUE(WaitUntil([&] { return ListTexts(list).size() >= 3; }, 5s));
  std::vector<std::wstring> listed = ListTexts(list);
  for (const auto* program : {&a, &b, &c}) {
    EXPECT_NE(std::find(listed.begin(), listed.end(), program->Path()), listed.end()) << Narrow(program->Path());
  }
  // The picker's status bar counts every listed program, whatever their number.
  EXPECT_EQ(WindowText(FindChild(picker, L"msctls_statusbar32")), L"程序-> " + std::to_wstring(listed.size()));
  // The manager stays disabled while the picker is up.
  EXPECT_FALSE(::IsWindowEnabled(window.Handle()));
  SaveScreenshot("recent-programs");

  ClickButton(FindChild(picker, L"Button", L"全部添加(&F)"));
  const HWND box = kavelin.WaitForMessageBox();
  ASSERT_NE(box, nullptr);
  // The box reports that some of the programs added were duplicates of stored rules.
  EXPECT_EQ(MessageBoxText(box), L"已完成，部分重复");
  // The box is the manager's (and holds it disabled while it is up); it is
  // the active window, and the manager stays in front of Kavelin's main
  // window, which took its place while the picker was up.
  EXPECT_EQ(::GetWindow(box, GW_OWNER), window.Handle());
  EXPECT_TRUE(WaitUntil([&] { return ::GetForegroundWindow() == box; }, 2s)) << ::GetForegroundWindow();
  EXPECT_TRUE(Above(window.Handle(), kavelin.MainWindow()));
  SaveScreenshot("recent-programs-duplicates");
  ClickButton(::GetDlgItem(box, IDOK));
  // Once the box is answered the manager is enabled again and becomes the foreground window.
  EXPECT_TRUE(WaitUntil([&] { return ::IsWindowEnabled(window.Handle()) != FALSE; }, 5s));
  EXPECT_TRUE(WaitUntil([&] { return ::GetForegroundWindow() == window.Handle(); }, 2s));
  const auto stored = Stored();
  // The two rules already stored plus every listed program, less the two (a and b) that were
  // already there.
  ASSERT_EQ(stored.size(), 2 + listed.size() - 2);
  // New rules follow the two seeded ones, so c is expected as the third record.
  EXPECT_EQ(stored[2].Path.Read(), Narrow(c.Path()));
  EXPECT_EQ(stored[2].Hash.Read(), Md5Of(c.Path()));
  // Adding all closes the picker.
  EXPECT_EQ(kavelin.FindWindowOf(L"frm_App"), nullptr);
  EXPECT_TRUE(WaitUntil([&] { return window.Paths(0).size() == stored.size(); }, 5s));

  // Closed, the manager opens again from the tray, read afresh.
  ::PostMessageW(window.Handle(), WM_CLOSE, 0, 0);
  // The manager window is destroyed on close, not hidden, so the tray opens a new one.
  ASSERT_TRUE(WaitUntil([&] { return kavelin.FindWindowOf(L"frm_Trust") == nullptr; }));
  ASSERT_TRUE(kavelin.ChooseTrayItem(L"应用程序规则"));
  const HWND again = kavelin.WaitForWindow(L"frm_Trust", L"规则");
  ASSERT_NE(again, nullptr);
  // A new wrapper for the new window; its lists are read from the stored rules, which must match
  // the count seen before closing.
  const RulesWindow reopened(again);
  ASSERT_TRUE(reopened.Complete());
  EXPECT_TRUE(WaitUntil([&] { return reopened.Paths(0).size() == stored.size(); }, 5s));
}

}  // namespace
}  // namespace kavelin::e2e
