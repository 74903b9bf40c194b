// The decisions of the real Kavelin.exe about the watch's helper program, one
// row each: who starts it, what the user chooses at the prompt (or the rule
// that decides without asking), and what follows: the program runs or is
// ended (its parent with it when ticked), the pop-up's line, the rule and the
// ban's marker stored, and the records Log.dat gains.
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kavelin_driver.h"
#include "log/log_record.h"
#include "platform/win32/wide_text.h"
#include "prompt_case.h"
#include "prompt_rig.h"
#include "rules/rule_record.h"

namespace kavelin::e2e {
namespace {

using platform::win32::Narrow;

// Who starts the program the prompt presents.
enum class Parent {
  Test,     // the test itself
  Helper,   // a first run of the same program, allowed, that starts it once let go
  Kavelin,  // the test, naming Kavelin as its parent, as any program may
};

// What is set up before the program starts.
enum class Setup {
  Nothing,
  // Another program writes a rule trusting it into Trust.dat while Kavelin runs.
  RuleWrittenMeanwhile,
};

enum class Fate { Runs, Ends };

// What is looked at on the way besides the decision itself.
enum Looks : unsigned {
  kNoLooks = 0,
  kPromptFrame = 1,         // topmost, no close box, the trust scopes, a close request refused
  kPopUpFrame = 2,          // topmost, translucent, never active; "x" closes it at the release
  kPopUpUnderLongLine = 4,  // the decision's line whole beneath a message that wraps past its box
};

struct Logged {
  LogMode Mode;
  std::int32_t Detail;
  Parent From;  // the parent the record names
};

struct Stored {
  RuleKind Kind;
  bool Hashed;  // the program's hash, or none (a ban goes by path)
};

// A row names only what differs from a plain start of helper.exe by the test.
struct DecisionCase {
  const char* Name;
  const wchar_t* Program = L"helper.exe";  // the helper's copy, under the test's folder
  const wchar_t* Commands = L"--count";    // of the run the test starts
  Parent From = Parent::Test;
  Setup Before = Setup::Nothing;
  const wchar_t* Option = nullptr;  // the choice at the prompt; null when no prompt is expected
  int TrustItem = -1;               // the trust scope chosen, or none
  bool KillParent = false;
  Fate Then = Fate::Runs;
  bool ParentEnds = false;
  const wchar_t* PopUp = nullptr;  // the decision the pop-up shows, or null when not looked at
  std::vector<Stored> Rules = {};
  bool Marker = false;              // the ban's marker folder beside the program
  bool NextStartAutomatic = false;  // started again, it runs unasked, announced as automatic
  std::vector<Logged> Records = {};
  unsigned Look = kNoLooks;
};

const DecisionCase kCases[] = {
    {.Name = "Allow",
     .Option = L"允许",
     .PopUp = L"操作-> 允许",
     .Records = {{LogMode::UserAllow, 0, Parent::Test}},
     .Look = kPromptFrame | kPopUpFrame},
    // The first run waits before it starts the second: a new program runs on
    // while the watch waits for its path (under Wine the path appears only
    // once the program has started up), and a child started at once would be
    // held and presented before its parent.
    {.Name = "BlockWithTheParentTicked",
     .Commands = L"--await-go --spawn --count",
     .From = Parent::Helper,
     .Option = L"阻止",
     .KillParent = true,
     .Then = Fate::Ends,
     .ParentEnds = true,
     .Records = {{LogMode::UserAllow, 0, Parent::Test}, {LogMode::UserBlock, 1, Parent::Helper}}},
    // Arguments the helper passes over: a command line that wraps over several lines of the pop-up.
    {.Name = "BlockAloneUnderALongCommandLine",
     .Commands = L"--config \"C:\\Program Files\\Some Vendor\\Some Product\\profiles\\default\\settings.xml\" "
                 L"--log \"C:\\Users\\Public\\Documents\\Some Vendor\\logs\\product-installer.log\" --count",
     .Option = L"阻止",
     .Then = Fate::Ends,
     .PopUp = L"操作-> 阻止",
     .Records = {{LogMode::UserBlock, 0, Parent::Test}},
     .Look = kPopUpUnderLongLine},
    {.Name = "BlockWhatNamesKavelinAsItsParent",
     .From = Parent::Kavelin,
     .Option = L"阻止",
     .Then = Fate::Ends,
     .Records = {{LogMode::UserBlock, 0, Parent::Kavelin}}},
    {.Name = "TrustTheProgram",
     .Option = L"以后不再拦截",
     .TrustItem = 0,
     .Rules = {{RuleKind::TrustedProgram, true}},
     .NextStartAutomatic = true,
     .Records = {{LogMode::UserTrust, 0, Parent::Test}, {LogMode::AutoProgramRule, 0, Parent::Test}}},
    // Stored in code page 936, double-byte characters and not question marks.
    {.Name = "TrustAProgramInAChineseNamedFolder",
     .Program = L"下载的软件\\安装程序.exe",
     .Option = L"以后不再拦截",
     .TrustItem = 0,
     .Rules = {{RuleKind::TrustedProgram, true}},
     .Records = {{LogMode::UserTrust, 0, Parent::Test}}},
    {.Name = "Ban",
     .Option = L"封禁该程序",
     .Then = Fate::Ends,
     .Rules = {{RuleKind::BannedProgram, false}},
     .Marker = true,
     .Records = {{LogMode::UserBan, 0, Parent::Test}}},
    // The window thread looks at Trust.dat again every two seconds; the watch itself never reads it.
    {.Name = "ARuleWrittenWhileKavelinRuns",
     .Before = Setup::RuleWrittenMeanwhile,
     .PopUp = L"操作-> 允许 (自动)",
     .Rules = {{RuleKind::TrustedProgram, true}},
     .Records = {{LogMode::AutoProgramRule, 0, Parent::Test}}},
};

// The decision the pop-up on screen shows on its own line ("操作-> ..."); null when none shows.
HWND PopUpOutcomeLabel(const KavelinProcess& kavelin) {
  const HWND popup = kavelin.FindWindowOf(L"frm_Inf");
  if (popup == nullptr || !::IsWindowVisible(popup)) return nullptr;
  for (const HWND label : Children(popup, L"Static")) {
    if (WindowText(label).starts_with(L"操作-> ")) return label;
  }
  return nullptr;
}

bool PopUpSays(const KavelinProcess& kavelin, const std::wstring& outcome) {
  return WaitUntil(
      [&] {
        const HWND label = PopUpOutcomeLabel(kavelin);
        return label != nullptr && WindowText(label) == outcome;
      },
      5s);
}

// A window's place on its parent's client area.
RECT PlaceOn(HWND parent, HWND child) {
  RECT place{};
  ::GetWindowRect(child, &place);
  ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&place), 2);
  return place;
}

// Topmost, without a close box, and a close request changes nothing; the
// trust scope's items, read through the drop-down list itself.
void ExpectPromptFrame(HWND window) {
  EXPECT_NE(::GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
  EXPECT_EQ(::GetWindowLongPtrW(window, GWL_STYLE) & WS_SYSMENU, 0);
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
}

// Topmost, translucent while it fades, and never the active window. (Wine
// activates it all the same when the prompt closes beneath it; Windows passes
// it over.) "x" closes it at the release of the button over it, not at the press.
void ExpectPopUpFrame(const KavelinProcess& kavelin) {
  const HWND popup = kavelin.FindWindowOf(L"frm_Inf");
  const LONG_PTR style = ::GetWindowLongPtrW(popup, GWL_EXSTYLE);
  EXPECT_EQ(style & (WS_EX_TOPMOST | WS_EX_LAYERED | WS_EX_NOACTIVATE),
            WS_EX_TOPMOST | WS_EX_LAYERED | WS_EX_NOACTIVATE);
  SaveScreenshot("info-popup");
  const HWND close = FindChild(popup, L"Static", L"x");
  ASSERT_NE(close, nullptr);
  const RECT place = PlaceOn(popup, close);
  const LPARAM at = MAKELPARAM(place.left + 2, place.top + 2);
  ::SendMessageW(popup, WM_LBUTTONDOWN, MK_LBUTTON, at);
  EXPECT_TRUE(::IsWindowVisible(popup));
  ::SendMessageW(popup, WM_LBUTTONUP, 0, at);
  EXPECT_FALSE(::IsWindow(popup));
}

// The message wraps past what its box shows; the decision stands whole
// beneath it, inside the pop-up.
void ExpectOutcomeWholeUnderALongMessage(const KavelinProcess& kavelin) {
  const HWND popup = kavelin.FindWindowOf(L"frm_Inf");
  const HWND message = FindChild(popup, L"Edit");
  const HWND outcome = PopUpOutcomeLabel(kavelin);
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
}

// The path as code page 936 stores it, and those bytes read back.
std::string InCodePage936(const std::wstring& path) {
  const int size = ::WideCharToMultiByte(936, 0, path.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(size > 0 ? size : 1), '\0');
  ::WideCharToMultiByte(936, 0, path.c_str(), -1, bytes.data(), size, nullptr, nullptr);
  return bytes.substr(0, bytes.find('\0'));
}
std::wstring FromCodePage936(const std::string& bytes) {
  std::wstring text(bytes.size(), L'\0');
  const int size = ::MultiByteToWideChar(936, 0, bytes.data(), static_cast<int>(bytes.size()), text.data(),
                                         static_cast<int>(text.size()));
  return text.substr(0, static_cast<std::size_t>(size > 0 ? size : 0));
}

// A stored path's raw bytes: the program's path in code page 936.
void ExpectStoredIn936(std::string_view raw, const std::wstring& path) {
  const std::string stored = InCodePage936(path);
  EXPECT_EQ(FromCodePage936(stored), path);  // every character stored, none a question mark
  EXPECT_EQ(std::string(raw.substr(0, stored.size())), stored);
}

struct DecisionTableTest : PromptCase, ::testing::WithParamInterface<DecisionCase> {};

TEST_P(DecisionTableTest, ActsStoresLogsAndAnnounces) {
  const DecisionCase& row = GetParam();
  const HelperProgram program(folder_, row.Program);
  ASSERT_TRUE(program.Copied());
  ASSERT_TRUE(StartKavelin());
  const KavelinProcess& kavelin = Kavelin();
  if (row.Before == Setup::RuleWrittenMeanwhile) {
    folder_.Write(L"Trust.dat", TrustDatTrusting(program.Path()));
    ::Sleep(6000);
  }
  auto run = std::make_unique<HelperRun>(program, row.Commands, row.From == Parent::Kavelin ? kavelin.Pid() : 0);
  ASSERT_TRUE(run->Started());
  const auto parentPath = [&](Parent from) {
    if (from == Parent::Helper) return program.Path();
    return from == Parent::Kavelin ? LongPathOf(folder_.PathOf(L"Kavelin.exe")) : OwnPath();
  };
  DWORD presented = run->Pid();
  DWORD parentPid = row.From == Parent::Kavelin ? kavelin.Pid() : ::GetCurrentProcessId();
  if (row.From == Parent::Helper) {
    const HWND first = WaitForPromptOf(kavelin, program, run->Pid());
    ASSERT_NE(first, nullptr);
    PromptWindow(first).Decide(L"允许");
    run->Go();
    ASSERT_TRUE(WaitUntil([&] { return run->ChildPid() != 0; }));
    presented = run->ChildPid();
    parentPid = run->Pid();
  }

  if (row.Option == nullptr) {
    EXPECT_TRUE(WaitUntil([&] { return run->Counting(); }, 10s));
  } else {
    const HWND window = WaitForPromptOf(kavelin, program, presented);
    ASSERT_NE(window, nullptr);
    const PromptWindow prompt(window);
    EXPECT_TRUE(ShowsPath(prompt.FileName(), program.Path()));
    EXPECT_TRUE(ShowsPath(prompt.Parent(), parentPath(row.From)));
    EXPECT_EQ(prompt.After(L"PID>", 1), std::to_wstring(parentPid));
    // Held: a program let run must not count before the decision; one that
    // is ended must not count from now until it has ended.
    const std::int64_t countPresented = run->Counter();
    if (presented == run->Pid() && row.Then == Fate::Runs) {
      EXPECT_FALSE(run->Counting());
    }
    if ((row.Look & kPromptFrame) != 0) ExpectPromptFrame(window);
    prompt.Decide(row.Option, row.TrustItem, row.KillParent);
    if (row.Then == Fate::Runs) {
      EXPECT_TRUE(PromptCloses(kavelin));
      EXPECT_TRUE(WaitUntil([&] { return run->Counting(); }, 5s));
    } else if (presented == run->Pid()) {
      ASSERT_TRUE(run->Ended());
      EXPECT_EQ(run->ExitCode(), 0u);
      EXPECT_EQ(run->Counter(), countPresented);
    } else {
      DWORD exitCode = STILL_ACTIVE;
      EXPECT_TRUE(ProcessEnded(presented, exitCode));
    }
    if (row.ParentEnds) {
      EXPECT_TRUE(run->Ended());
      EXPECT_EQ(run->ExitCode(), 0u);
    }
    EXPECT_TRUE(PromptCloses(kavelin));
  }
  if (row.PopUp != nullptr) {
    EXPECT_TRUE(PopUpSays(kavelin, row.PopUp));
  }
  if ((row.Look & kPopUpFrame) != 0) ExpectPopUpFrame(kavelin);
  if ((row.Look & kPopUpUnderLongLine) != 0) ExpectOutcomeWholeUnderALongMessage(kavelin);
  if (row.Option == nullptr) {
    EXPECT_EQ(VisiblePrompt(kavelin), nullptr);  // nobody was asked
  }

  if (row.Marker) {
    const DWORD marker = ::GetFileAttributesW((program.Path() + L".MANIFEST").c_str());
    ASSERT_NE(marker, INVALID_FILE_ATTRIBUTES);
    EXPECT_NE(marker & FILE_ATTRIBUTE_DIRECTORY, 0u);
  }
  const auto rules = Rules();
  ASSERT_EQ(rules.size(), row.Rules.size());
  for (std::size_t i = 0; i < rules.size(); ++i) {
    EXPECT_EQ(rules[i].Kind, static_cast<std::int32_t>(row.Rules[i].Kind));
    EXPECT_EQ(rules[i].Path.Read(), Narrow(program.Path()));
    ExpectStoredIn936(rules[i].Path.Raw(), program.Path());
    EXPECT_EQ(rules[i].Hash.Read().size(), row.Rules[i].Hashed ? 32u : 0u);
  }

  if (row.NextStartAutomatic) {
    run.reset();
    HelperRun again(program, L"--count");
    EXPECT_TRUE(WaitUntil([&] { return again.Counting(); }, 10s));
    EXPECT_TRUE(PopUpSays(kavelin, L"操作-> 允许 (自动)"));
    EXPECT_EQ(VisiblePrompt(kavelin), nullptr);
  }

  // A rule's decision may reach the file a moment after the program runs.
  WaitUntil([&] { return Logged().size() >= row.Records.size(); }, 5s);
  ASSERT_EQ(folder_.Read(L"Log.dat").size(), row.Records.size() * kLogRecordSize);
  const auto logged = Logged();
  for (std::size_t i = 0; i < logged.size(); ++i) {
    SCOPED_TRACE(i);
    ExpectLogged(logged[i], program, row.Records[i].Mode, row.Records[i].Detail, parentPath(row.Records[i].From));
    ExpectStoredIn936(logged[i].ImagePath.Raw(), program.Path());
  }
}

INSTANTIATE_TEST_SUITE_P(Decisions, DecisionTableTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<DecisionCase>& info) { return info.param.Name; });

}  // namespace
}  // namespace kavelin::e2e
