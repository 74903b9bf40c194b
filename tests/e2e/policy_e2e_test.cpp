// Group Policy's keys and the real Kavelin.exe: values put under the user's
// policy key while Kavelin runs are in force without a restart, and the lock
// keeps protection on and refuses the tray's exit.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <thread>
#include <vector>

#include "kavelin_driver.h"
#include "facts/file_facts.h"
#include "log/log_record.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/win32_file_system.h"
#include "support/record_files.h"

namespace kavelin::e2e {
namespace {

using platform::win32::Narrow;

constexpr const wchar_t* kPolicyKey = L"Software\\Policies\\Kavelin";

// The prompt is made hidden at the start: asked is shown.
bool PromptShown(const KavelinProcess& kavelin) {
  const HWND prompt = kavelin.FindWindowOf(L"frm_Mon");
  return prompt != nullptr && ::IsWindowVisible(prompt);
}

// The user's policy key, emptied before and after each case.
class PolicyE2eTest : public ::testing::Test {
 protected:
  void SetUp() override { (void)::RegDeleteTreeW(HKEY_CURRENT_USER, kPolicyKey); }
  void TearDown() override { (void)::RegDeleteTreeW(HKEY_CURRENT_USER, kPolicyKey); }

  static bool Put(const std::wstring& subkey, const std::wstring& name, const std::wstring& text) {
    HKEY key = nullptr;
    const std::wstring path = subkey.empty() ? kPolicyKey : std::wstring(kPolicyKey) + L"\\" + subkey;
    if (::RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS) {
      return false;
    }
    const LSTATUS status = ::RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                                            static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    ::RegCloseKey(key);
    return status == ERROR_SUCCESS;
  }
  static bool PutNumber(const std::wstring& name, DWORD number) {
    HKEY key = nullptr;
    if (::RegCreateKeyExW(HKEY_CURRENT_USER, kPolicyKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS) {
      return false;
    }
    const LSTATUS status =
        ::RegSetValueExW(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number);
    ::RegCloseKey(key);
    return status == ERROR_SUCCESS;
  }
  // Whether Log.dat holds a decision of mode about the program at path.
  bool Logged(LogMode mode, const std::wstring& path) const {
    for (const LogRecord& record : test::LogRecordsIn(Folder.Read(L"Log.dat"))) {
      if (record.Mode == mode && record.ImagePath.Read() == Narrow(path)) return true;
    }
    return false;
  }

  TempFolder Folder;
};

// A hash put under TrustedPrograms while Kavelin runs: the program runs
// unasked from its next start, and the log says a rule let it.
TEST_F(PolicyE2eTest, AHashPutUnderTrustedProgramsIsTrustedWithoutARestart) {
  KavelinProcess kavelin(Folder, L"/min");
  ASSERT_TRUE(kavelin.WaitUntilGuarding());
  platform::win32::Win32FileSystem files;
  const std::string md5 = GetFileMd5(files, Narrow(BuiltHelperPath()));
  ASSERT_EQ(md5.size(), 32U);
  ASSERT_TRUE(Put(L"TrustedPrograms", L"计数程序", platform::win32::Widen(md5)));
  // The change is read on the policy's own thread as soon as it is made.
  std::this_thread::sleep_for(2s);

  CountingProgram counter(Folder);
  ASSERT_TRUE(counter.Started());
  EXPECT_TRUE(counter.Counting());
  EXPECT_TRUE(WaitUntil([&] { return Logged(LogMode::AutoProgramRule, Folder.PathOf(L"counter.exe")); }, 10s));
  EXPECT_FALSE(PromptShown(kavelin));  // nobody was asked
}

// A path under BannedPrograms: the program is ended before it runs, unasked.
TEST_F(PolicyE2eTest, APathUnderBannedProgramsIsEndedUnasked) {
  KavelinProcess kavelin(Folder, L"/min");
  ASSERT_TRUE(kavelin.WaitUntilGuarding());
  ASSERT_TRUE(Put(L"BannedPrograms", L"Counter", Folder.PathOf(L"counter.exe")));
  std::this_thread::sleep_for(2s);

  CountingProgram counter(Folder);
  EXPECT_FALSE(counter.Counting());
  EXPECT_TRUE(WaitUntil([&] { return Logged(LogMode::AutoBan, Folder.PathOf(L"counter.exe")); }, 10s));
  EXPECT_FALSE(PromptShown(kavelin));
}

// ProtectionLocked: protection goes on though Set.ini says off, and the
// tray's exit is refused with a message.
TEST_F(PolicyE2eTest, ProtectionLockedKeepsTheSwitchOnAndRefusesTheExit) {
  Folder.Write(L"Set.ini", "[Set]\r\nInstall=1\r\nProtect=0\r\n");
  ASSERT_TRUE(PutNumber(L"ProtectionLocked", 1));
  KavelinProcess kavelin(Folder, L"/min");
  ASSERT_TRUE(kavelin.WaitUntilGuarding());

  ASSERT_TRUE(kavelin.ChooseTrayItem(L"停止保护"));
  std::this_thread::sleep_for(1s);
  CountingProgram counter(Folder);
  EXPECT_FALSE(counter.Counting());  // still held: protection stayed on

  ASSERT_TRUE(kavelin.ChooseTrayItem(L"退出"));
  const HWND box = kavelin.WaitForMessageBox();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(MessageBoxText(box), L"管理员已通过组策略锁定保护: 不能退出Kavelin");
  ClickButton(::GetDlgItem(box, IDOK));
  EXPECT_FALSE(kavelin.WaitForExit(2s));
  EXPECT_TRUE(kavelin.Running());
}

// The rule manager lists the policy's rules marked, and refuses to delete them.
TEST_F(PolicyE2eTest, TheRuleManagerShowsPolicyRulesAndRefusesToDeleteThem) {
  Folder.Write(L"Set.ini", "[Set]\r\nInstall=1\r\nProtect=0\r\n");
  ASSERT_TRUE(Put(L"BannedPrograms", L"游戏", L"C:\\Games\\游戏.exe"));
  ASSERT_TRUE(Put(L"TrustedPrograms", L"Editor", L"0123456789ABCDEF0123456789ABCDEF"));
  KavelinProcess kavelin(Folder);
  ASSERT_TRUE(kavelin.WaitUntilIdle());
  const HWND main = kavelin.WaitForWindow(L"frm_Main");
  ClickControl(FindChild(main, L"Static", L"查看"));
  const HWND window = kavelin.WaitForWindow(L"frm_Trust", L"规则");
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(WaitUntil([&] { return ::IsWindowVisible(window) != FALSE; }, 5s));
  const std::vector<HWND> lists = Children(window, L"SysListView32");
  ASSERT_EQ(lists.size(), 3U);
  EXPECT_EQ(ListTexts(lists[0]), std::vector<std::wstring>{L"[策略] Editor"});
  EXPECT_EQ(ListTexts(lists[0], 1), std::vector<std::wstring>{L"0123456789ABCDEF0123456789ABCDEF"});
  EXPECT_EQ(ListTexts(lists[2]), std::vector<std::wstring>{L"[策略] C:\\Games\\游戏.exe"});

  SelectListItem(lists[0], 0);
  ClickButton(FindChild(window, L"Button", L"删除(&D)"));
  const HWND box = kavelin.WaitForMessageBox();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(MessageBoxText(box), L"策略规则由管理员通过组策略设定, 不能在这里删除。");
  ClickButton(::GetDlgItem(box, IDOK));
  EXPECT_TRUE(WaitUntil([&] { return !::IsWindow(box); }, 5s));
  EXPECT_EQ(ListTexts(lists[0]), std::vector<std::wstring>{L"[策略] Editor"});
}

}  // namespace
}  // namespace kavelin::e2e
