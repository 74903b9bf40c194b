// The decision prompt and the pop-up of the real Kavelin.exe: the watch's
// helper program, which no rule vouches for, is held and presented, and each
// choice acts on it, stores what it says, is logged and announced.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <cwchar>
#include <memory>
#include <string>
#include <vector>

#include "kavelin_driver.h"
#include "prompt_rig.h"
#include "log/log_record.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/win32_file_system.h"
#include "rules/rule_record.h"
#include "support/record_files.h"
#include "ui/text_fit.h"
#include "facts/file_facts.h"

namespace kavelin::e2e {
namespace {

using platform::win32::Narrow;
using platform::win32::Widen;

// The decision the pop-up on screen shows on its own line ("操作-> ..."); empty when none shows.
std::wstring PopUpOutcome(const KavelinProcess& kavelin) {
  const HWND popup = kavelin.FindWindowOf(L"frm_Inf");
  if (popup == nullptr || !::IsWindowVisible(popup)) return {};
  for (const HWND label : Children(popup, L"Static")) {
    const std::wstring text = WindowText(label);
    if (text.starts_with(L"操作-> ")) return text;
  }
  return {};
}

bool PopUpSays(const KavelinProcess& kavelin, const std::wstring& outcome) {
  return WaitUntil([&] { return PopUpOutcome(kavelin) == outcome; }, 5s);
}

// A window's place on its parent's client area.
RECT PlaceOn(HWND parent, HWND child) {
  RECT place{};
  ::GetWindowRect(child, &place);
  ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&place), 2);
  return place;
}

std::uint64_t Ticks(const platform::SystemTime& time) {
  SYSTEMTIME system{time.Year, time.Month, time.DayOfWeek, time.Day, time.Hour, time.Minute, time.Second, 0};
  FILETIME file{};
  ::SystemTimeToFileTime(&system, &file);
  return (static_cast<std::uint64_t>(file.dwHighDateTime) << 32 | file.dwLowDateTime) / 10'000'000;
}

platform::SystemTime Now() {
  SYSTEMTIME now{};
  ::GetLocalTime(&now);
  return {now.wYear, now.wMonth, now.wDayOfWeek, now.wDay, now.wHour, now.wMinute, now.wSecond, now.wMilliseconds};
}

struct DecisionPromptTest : ::testing::Test {
  TempFolder folder;
  HelperProgram helper{folder, L"helper.exe"};
  platform::SystemTime started = Now();

  void SetUp() override {
    ASSERT_TRUE(helper.Copied());
    // Not a first run: no balloon over the pop-up.
    folder.Write(L"Set.ini", "[Set]\r\nInstall=1\r\n");
  }

  [[nodiscard]] std::vector<LogRecord> Logged() const { return test::LogRecordsIn(folder.Read(L"Log.dat")); }
  [[nodiscard]] std::vector<RuleRecord> Rules() const { return test::RuleRecordsIn(folder.Read(L"Trust.dat")); }
  // One decision's record, field by field.
  void ExpectLogged(const LogRecord& record, std::int32_t mode, std::int32_t detail, const std::wstring& parent) const {
    EXPECT_EQ(record.ImagePath.Read(), Narrow(helper.Path()));
    std::string start = "\"";
    start += Narrow(helper.Path());
    start += "\" --map ";
    EXPECT_EQ(record.CommandLine.Read().find(start), 0u);
    EXPECT_EQ(record.ParentPath.Read(), Narrow(parent));
    EXPECT_EQ(record.CompanyName.Read(), "");  // the helper carries no version strings
    EXPECT_EQ(record.Mode, static_cast<LogMode>(mode));
    EXPECT_EQ(record.Detail, detail);
    EXPECT_LE(Ticks(started), Ticks(record.Time));
    EXPECT_LE(Ticks(record.Time), Ticks(Now()));
  }
};

TEST_F(DecisionPromptTest, HeldHelperIsPresentedAndAllowRunsIt) {
  KavelinProcess kavelin(folder);
  ASSERT_TRUE(kavelin.WaitUntilIdle());
  HelperRun run(helper, L"--count");
  ASSERT_TRUE(run.Started());
  const HWND window = WaitForPromptOf(kavelin, helper, run.Pid());
  ASSERT_NE(window, nullptr);
  const PromptWindow prompt(window);
  EXPECT_TRUE(ShowsPath(prompt.Parent(), OwnPath()));
  EXPECT_FALSE(run.Counting());  // held
  // Topmost, without a close box, and a close request changes nothing.
  EXPECT_NE(::GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
  EXPECT_EQ(::GetWindowLongPtrW(window, GWL_STYLE) & WS_SYSMENU, 0);
  // The trust scope's items, read through the drop-down list itself.
  const HWND combo = FindChild(window, L"ComboBox");
  std::vector<std::wstring> items;
  for (LRESULT i = 0; i < ::SendMessageW(combo, CB_GETCOUNT, 0, 0); ++i) {
    wchar_t item[64] = {};
    if (::SendMessageW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0) < 64) {
      ::SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(item));
    }
    items.emplace_back(item);
  }
  EXPECT_EQ(items, (std::vector<std::wstring>{L"程序", L"父程序", L"程序和父程序"}));
  ::SendMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_TRUE(::IsWindowVisible(window));

  prompt.Decide(L"允许");
  EXPECT_TRUE(PromptCloses(kavelin));
  EXPECT_TRUE(WaitUntil([&] { return run.Counting(); }, 5s));
  EXPECT_TRUE(PopUpSays(kavelin, L"操作-> 允许"));
  // Topmost, translucent while it fades, and never the active window. (Wine
  // activates it all the same when the prompt closes beneath it; Windows
  // passes it over.)
  const LONG_PTR popupStyle = ::GetWindowLongPtrW(kavelin.FindWindowOf(L"frm_Inf"), GWL_EXSTYLE);
  EXPECT_EQ(popupStyle & (WS_EX_TOPMOST | WS_EX_LAYERED | WS_EX_NOACTIVATE),
            WS_EX_TOPMOST | WS_EX_LAYERED | WS_EX_NOACTIVATE);
  SaveScreenshot("info-popup");
  // "x" closes the pop-up at the release of the button over it, not at the press.
  const HWND popup = kavelin.FindWindowOf(L"frm_Inf");
  const HWND close = FindChild(popup, L"Static", L"x");
  ASSERT_NE(close, nullptr);
  RECT place{};
  ::GetWindowRect(close, &place);
  ::MapWindowPoints(nullptr, popup, reinterpret_cast<POINT*>(&place), 2);
  const LPARAM at = MAKELPARAM(place.left + 2, place.top + 2);
  ::SendMessageW(popup, WM_LBUTTONDOWN, MK_LBUTTON, at);
  EXPECT_TRUE(::IsWindowVisible(popup));
  ::SendMessageW(popup, WM_LBUTTONUP, 0, at);
  EXPECT_FALSE(::IsWindow(popup));

  const auto logged = Logged();
  ASSERT_EQ(folder.Read(L"Log.dat").size(), kLogRecordSize);
  ExpectLogged(logged[0], 0, 0, OwnPath());
}

TEST_F(DecisionPromptTest, BlockEndsTheHelperAndWithTheTickItsParentToo) {
  KavelinProcess kavelin(folder);
  ASSERT_TRUE(kavelin.WaitUntilIdle());
  // The first helper starts a second once the test lets it: the second's
  // parent is the first. It waits because a new program runs on while the
  // watch waits for its path (under Wine the path appears only once the
  // program has started up), and a child started at once is then held and
  // presented before its parent.
  HelperRun run(helper, L"--await-go --spawn --count");
  ASSERT_TRUE(run.Started());
  HWND window = WaitForPromptOf(kavelin, helper, run.Pid());
  ASSERT_NE(window, nullptr);
  PromptWindow(window).Decide(L"允许");
  run.Go();

  ASSERT_TRUE(WaitUntil([&] { return run.ChildPid() != 0; }));
  window = WaitForPromptOf(kavelin, helper, run.ChildPid());
  ASSERT_NE(window, nullptr);
  const PromptWindow prompt(window);
  EXPECT_TRUE(ShowsPath(prompt.Parent(), helper.Path()));
  EXPECT_EQ(prompt.After(L"PID>", 1), std::to_wstring(run.Pid()));
  const DWORD child = run.ChildPid();
  prompt.Decide(L"阻止", -1, true);

  DWORD childExit = STILL_ACTIVE;
  EXPECT_TRUE(ProcessEnded(child, childExit));
  EXPECT_TRUE(run.Ended());
  EXPECT_EQ(run.ExitCode(), 0u);
  EXPECT_TRUE(PromptCloses(kavelin));

  const auto logged = Logged();
  ASSERT_EQ(logged.size(), 2u);
  ExpectLogged(logged[0], 0, 0, OwnPath());
  ExpectLogged(logged[1], 1, 1, helper.Path());
}

TEST_F(DecisionPromptTest, BlockAloneEndsTheHelperWithExitCodeZeroAndThePopUpShowsItUnderALongCommandLine) {
  KavelinProcess kavelin(folder);
  ASSERT_TRUE(kavelin.WaitUntilIdle());
  // Arguments the helper passes over: a command line that wraps over several lines of the pop-up.
  HelperRun run(helper,
                L"--config \"C:\\Program Files\\Some Vendor\\Some Product\\profiles\\default\\settings.xml\" "
                L"--log \"C:\\Users\\Public\\Documents\\Some Vendor\\logs\\product-installer.log\" --count");
  const HWND window = WaitForPromptOf(kavelin, helper, run.Pid());
  ASSERT_NE(window, nullptr);
  PromptWindow(window).Decide(L"阻止");
  ASSERT_TRUE(run.Ended());
  EXPECT_EQ(run.ExitCode(), 0u);
  EXPECT_TRUE(PopUpSays(kavelin, L"操作-> 阻止"));
  // The message wraps past what its box shows; the decision stands whole
  // beneath it, inside the pop-up.
  const HWND popup = kavelin.FindWindowOf(L"frm_Inf");
  const HWND message = FindChild(popup, L"Edit");
  HWND outcome = nullptr;
  for (const HWND label : Children(popup, L"Static")) {
    if (WindowText(label).starts_with(L"操作-> ")) outcome = label;
  }
  ASSERT_NE(message, nullptr);
  ASSERT_NE(outcome, nullptr);
  EXPECT_GT(::SendMessageW(message, EM_GETLINECOUNT, 0, 0), 6);
  RECT client{};
  ::GetClientRect(popup, &client);
  const RECT messagePlace = PlaceOn(popup, message);
  const RECT outcomePlace = PlaceOn(popup, outcome);
  EXPECT_TRUE(::IsWindowVisible(outcome));
  EXPECT_GE(outcomePlace.top, messagePlace.bottom);
  EXPECT_LE(outcomePlace.bottom, client.bottom);
  EXPECT_LE(outcomePlace.right, client.right);
  SaveScreenshot("info-popup-long-command-line");
  const auto logged = Logged();
  ASSERT_EQ(logged.size(), 1u);
  ExpectLogged(logged[0], 1, 0, OwnPath());
}

// The programs Hold.dat names, for a failure's message.
std::string HeldNames(const TempFolder& folder) {
  const std::string bytes = folder.Read(L"Hold.dat");
  std::string names;
  for (std::size_t at = 0; at + 24 <= bytes.size(); at += 24) {
    DWORD pid = 0;
    std::memcpy(&pid, bytes.data() + at + 4, 4);
    wchar_t path[MAX_PATH] = L"?";
    DWORD size = MAX_PATH;
    if (HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid)) {
      ::QueryFullProcessImageNameW(process, 0, path, &size);
      ::CloseHandle(process);
    }
    names += std::to_string(pid) + " " + Narrow(path) + "; ";
  }
  return names;
}

// Kavelin is ended from outside while the prompt presents a held program.
// Returns the program, still held.
std::unique_ptr<HelperRun> HeldWhenKavelinWasEnded(const TempFolder& folder, const HelperProgram& helper) {
  std::unique_ptr<HelperRun> run;
  KavelinProcess first(folder);
  if (!first.WaitUntilIdle()) return run;
  run = std::make_unique<HelperRun>(helper, L"--count");
  if (WaitForPromptOf(first, helper, run->Pid()) == nullptr) run.reset();
  return run;  // ~KavelinProcess ends it with TerminateProcess
}

TEST_F(DecisionPromptTest, AProgramHeldWhenKavelinWasEndedFromOutsideIsPresentedAgainAtTheNextStart) {
  const std::unique_ptr<HelperRun> run = HeldWhenKavelinWasEnded(folder, helper);
  ASSERT_NE(run, nullptr);
  EXPECT_FALSE(run->Counting());  // still held, with nobody to ask
  EXPECT_EQ(folder.Read(L"Hold.dat").size(), 24u);

  KavelinProcess second(folder);
  ASSERT_TRUE(second.WaitUntilIdle());
  const HWND window = WaitForPromptOf(second, helper, run->Pid());
  ASSERT_NE(window, nullptr);
  PromptWindow(window).Decide(L"允许");
  EXPECT_TRUE(WaitUntil([&] { return run->Counting(); }, 5s));
  EXPECT_TRUE(WaitUntil([&] { return folder.Read(L"Hold.dat").empty(); }, 5s)) << HeldNames(folder);
}

TEST_F(DecisionPromptTest, AProgramHeldWhenKavelinWasEndedRunsOnAtTheNextStartWhenARuleWasAddedMeanwhile) {
  const std::unique_ptr<HelperRun> run = HeldWhenKavelinWasEnded(folder, helper);
  ASSERT_NE(run, nullptr);
  EXPECT_FALSE(run->Counting());
  folder.Write(L"Trust.dat", TrustDatTrusting(helper.Path()));

  KavelinProcess second(folder);
  ASSERT_TRUE(second.WaitUntilIdle());
  EXPECT_TRUE(WaitUntil([&] { return run->Counting(); }, 10s));
  EXPECT_EQ(VisiblePrompt(second), nullptr);
  EXPECT_TRUE(WaitUntil([&] { return folder.Read(L"Hold.dat").empty(); }, 5s));
}

TEST_F(DecisionPromptTest, TrustingTheProgramLetsItsNextStartRunAndAnnouncesItAsAutomatic) {
  KavelinProcess kavelin(folder);
  ASSERT_TRUE(kavelin.WaitUntilIdle());
  {
    HelperRun first(helper, L"--count");
    const HWND window = WaitForPromptOf(kavelin, helper, first.Pid());
    ASSERT_NE(window, nullptr);
    PromptWindow(window).Decide(L"以后不再拦截", 0);
    EXPECT_TRUE(PromptCloses(kavelin));
    EXPECT_TRUE(WaitUntil([&] { return first.Counting(); }, 5s));
  }
  const auto rules = Rules();
  ASSERT_EQ(rules.size(), 1u);
  EXPECT_EQ(rules[0].Kind, 0);
  EXPECT_EQ(rules[0].Path.Read(), Narrow(helper.Path()));
  EXPECT_EQ(rules[0].Hash.Read().size(), 32u);

  HelperRun second(helper, L"--count");
  EXPECT_TRUE(WaitUntil([&] { return second.Counting(); }, 10s));
  EXPECT_TRUE(PopUpSays(kavelin, L"操作-> 允许 (自动)"));
  EXPECT_EQ(VisiblePrompt(kavelin), nullptr);

  const auto logged = Logged();
  ASSERT_EQ(logged.size(), 2u);
  ExpectLogged(logged[0], 2, 0, OwnPath());
  ExpectLogged(logged[1], 4, 0, OwnPath());
}

TEST_F(DecisionPromptTest, ARuleAnotherProgramWritesIntoTrustDatCountsWhileKavelinRuns) {
  KavelinProcess kavelin(folder);
  ASSERT_TRUE(kavelin.WaitUntilIdle());
  folder.Write(L"Trust.dat", TrustDatTrusting(helper.Path()));
  // The window thread looks at Trust.dat again every two seconds; the watch
  // itself never reads it.
  ::Sleep(6000);
  HelperRun run(helper, L"--count");
  EXPECT_TRUE(WaitUntil([&] { return run.Counting(); }, 10s));
  EXPECT_TRUE(PopUpSays(kavelin, L"操作-> 允许 (自动)"));
  EXPECT_EQ(VisiblePrompt(kavelin), nullptr);
}

TEST_F(DecisionPromptTest, BanEndsTheHelperAndPlacesItsMarkerAndOneBanRule) {
  KavelinProcess kavelin(folder);
  ASSERT_TRUE(kavelin.WaitUntilIdle());
  HelperRun run(helper, L"--count");
  const HWND window = WaitForPromptOf(kavelin, helper, run.Pid());
  ASSERT_NE(window, nullptr);
  PromptWindow(window).Decide(L"封禁该程序");
  ASSERT_TRUE(run.Ended());
  EXPECT_EQ(run.ExitCode(), 0u);
  EXPECT_TRUE(PromptCloses(kavelin));

  const DWORD marker = ::GetFileAttributesW((helper.Path() + L".MANIFEST").c_str());
  ASSERT_NE(marker, INVALID_FILE_ATTRIBUTES);
  EXPECT_NE(marker & FILE_ATTRIBUTE_DIRECTORY, 0u);
  const auto rules = Rules();
  ASSERT_EQ(rules.size(), 1u);
  EXPECT_EQ(rules[0].Kind, 2);
  EXPECT_EQ(rules[0].Path.Read(), Narrow(helper.Path()));
  EXPECT_EQ(rules[0].Hash.Read(), "");
  const auto logged = Logged();
  ASSERT_EQ(logged.size(), 1u);
  ExpectLogged(logged[0], 3, 0, OwnPath());
}

TEST_F(DecisionPromptTest, TwoHelpersStartedTogetherArePresentedOneAfterTheOther) {
  KavelinProcess kavelin(folder);
  ASSERT_TRUE(kavelin.WaitUntilIdle());
  HelperRun one(helper, L"--count");
  HelperRun two(helper, L"--count");
  HWND window = nullptr;
  ASSERT_TRUE(WaitUntil(
      [&] {
        window = VisiblePrompt(kavelin);
        return window != nullptr &&
               (PromptWindow(window).Pid() == one.Pid() || PromptWindow(window).Pid() == two.Pid());
      },
      15s));
  const DWORD first = PromptWindow(window).Pid();
  const HelperRun& allowed = first == one.Pid() ? one : two;
  const HelperRun& blocked = first == one.Pid() ? two : one;
  PromptWindow(window).Decide(L"允许");

  window = WaitForPromptOf(kavelin, helper, blocked.Pid());
  ASSERT_NE(window, nullptr);  // the same window, with the other helper
  EXPECT_EQ(::SendMessageW(FindChild(window, L"Button", L"允许"), BM_GETCHECK, 0, 0), BST_CHECKED);
  PromptWindow(window).Decide(L"阻止");
  EXPECT_TRUE(blocked.Ended());
  EXPECT_TRUE(allowed.Counting());
  EXPECT_TRUE(PromptCloses(kavelin));
  EXPECT_EQ(Logged().size(), 2u);
}

TEST_F(DecisionPromptTest, TrustWhileAnotherProgramLocksTrustDatSaysSoLeavesItAsItWasAndRunsTheProgram) {
  KavelinProcess kavelin(folder);
  ASSERT_TRUE(kavelin.WaitUntilIdle());
  HelperRun run(helper, L"--count");
  const HWND window = WaitForPromptOf(kavelin, helper, run.Pid());
  ASSERT_NE(window, nullptr);
  // Kavelin leaves an empty Trust.dat when it first looks at the file, within seconds of its start.
  ASSERT_TRUE(WaitUntil(
      [&] { return ::GetFileAttributesW(folder.PathOf(L"Trust.dat").c_str()) != INVALID_FILE_ATTRIBUTES; }, 10s));
  const std::string before = folder.Read(L"Trust.dat");
  // Open without sharing, as an editor or a backup program might.
  HANDLE lock = ::CreateFileW(folder.PathOf(L"Trust.dat").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(lock, INVALID_HANDLE_VALUE);
  PromptWindow(window).Decide(L"以后不再拦截", 0);
  const HWND box = kavelin.WaitForMessageBox();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(MessageBoxText(box), L"无法完成操作");
  ClickButton(FindChild(box, L"Button"));
  ::CloseHandle(lock);
  EXPECT_TRUE(PromptCloses(kavelin));
  EXPECT_TRUE(WaitUntil([&] { return run.Counting(); }, 5s));
  EXPECT_EQ(folder.Read(L"Trust.dat"), before);
}

// The path as code page 936 stores it.
std::string InCodePage936(const std::wstring& path) {
  const int size = ::WideCharToMultiByte(936, 0, path.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(size > 0 ? size : 1), '\0');
  ::WideCharToMultiByte(936, 0, path.c_str(), -1, bytes.data(), size, nullptr, nullptr);
  return bytes.substr(0, bytes.find('\0'));
}

TEST_F(DecisionPromptTest, AProgramInAChineseNamedFolderIsHeldShownTrustedAndStoredInCodePage936) {
  const HelperProgram chinese(folder, L"下载的软件\\安装程序.exe");
  ASSERT_TRUE(chinese.Copied());
  KavelinProcess kavelin(folder);
  ASSERT_TRUE(kavelin.WaitUntilIdle());
  HelperRun run(chinese, L"--count");
  ASSERT_TRUE(run.Started());
  const HWND window = WaitForPromptOf(kavelin, chinese, run.Pid());
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(ShowsPath(PromptWindow(window).FileName(), chinese.Path()));
  EXPECT_FALSE(run.Counting());
  PromptWindow(window).Decide(L"以后不再拦截", 0);
  EXPECT_TRUE(PromptCloses(kavelin));
  EXPECT_TRUE(WaitUntil([&] { return run.Counting(); }, 5s));

  const std::string stored = InCodePage936(chinese.Path());
  ASSERT_NE(stored.find('\xB0'), std::string::npos);  // double-byte characters, not question marks
  const auto rules = Rules();
  ASSERT_EQ(rules.size(), 1u);
  EXPECT_EQ(std::string(rules[0].Path.Raw().substr(0, stored.size())), stored);
  EXPECT_EQ(rules[0].Path.Read(), Narrow(chinese.Path()));
  const auto logged = Logged();
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_EQ(std::string(logged[0].ImagePath.Raw().substr(0, stored.size())), stored);
  EXPECT_EQ(logged[0].Mode, LogMode::UserTrust);
}

TEST_F(DecisionPromptTest, ExitIsRefusedWhileThePromptIsOpen) {
  KavelinProcess kavelin(folder);
  ASSERT_TRUE(kavelin.WaitUntilIdle());
  HelperRun run(helper, L"--count");
  const HWND window = WaitForPromptOf(kavelin, helper, run.Pid());
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(kavelin.ChooseTrayItem(L"退出"));
  const HWND box = kavelin.WaitForMessageBox();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(MessageBoxText(box), L"此时不能退出");
  ClickButton(FindChild(box, L"Button"));
  EXPECT_TRUE(WaitUntil([&] { return !::IsWindow(box); }));
  EXPECT_TRUE(kavelin.Running());
  EXPECT_NE(VisiblePrompt(kavelin), nullptr);
  PromptWindow(window).Decide(L"允许");
  EXPECT_TRUE(PromptCloses(kavelin));
}

TEST_F(DecisionPromptTest, LongPathIsShortenedAndShownInFullInItsTip) {
  const HelperProgram deep(folder, L"Some Vendor Software\\Application Suite\\bin\\long_application_name.exe");
  ASSERT_TRUE(deep.Copied());
  KavelinProcess kavelin(folder);
  ASSERT_TRUE(kavelin.WaitUntilIdle());
  HelperRun run(deep, L"--count");
  const HWND window = WaitForPromptOf(kavelin, deep, run.Pid());
  ASSERT_NE(window, nullptr);
  const PromptWindow prompt(window);
  EXPECT_EQ(prompt.FileName(), Widen(FitPath(Narrow(deep.Path()), 40)));

  // The mouse over the shortened path shows it in full, just over the label.
  const HWND label = prompt.Label(L"程序>");
  ::SendMessageW(label, WM_MOUSEMOVE, 0, MAKELPARAM(2, 2));
  HWND tip = nullptr;
  ASSERT_TRUE(WaitUntil(
      [&] {
        tip = kavelin.FindWindowOf(L"frm_Tip");
        return tip != nullptr && ::IsWindowVisible(tip);
      },
      5s));
  EXPECT_EQ(WindowText(FindChild(tip, L"Static")), deep.Path());
  RECT labelRect{}, tipRect{};
  ::GetWindowRect(label, &labelRect);
  ::GetWindowRect(tip, &tipRect);
  EXPECT_EQ(tipRect.top, labelRect.top);
  SaveScreenshot("decision-prompt");
  prompt.Decide(L"允许");
  EXPECT_TRUE(PromptCloses(kavelin));
}

}  // namespace
}  // namespace kavelin::e2e
