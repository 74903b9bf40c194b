// The decision prompt of the real Kavelin.exe around its decisions (which
// are one table, in decision_table_e2e_test.cpp): a held program outlives
// Kavelin ended from outside, two are presented one after the other, a
// locked Trust.dat is told, exit waits for the prompt, and a long path is
// shortened with its tip.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <memory>
#include <string>

#include "kavelin_driver.h"
#include "platform/win32/wide_text.h"
#include "prompt_case.h"
#include "prompt_rig.h"
#include "ui/text_fit.h"

namespace kavelin::e2e {
namespace {

using platform::win32::Narrow;
using platform::win32::Widen;

using DecisionPromptTest = PromptCase;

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
  const std::unique_ptr<HelperRun> run = HeldWhenKavelinWasEnded(folder_, helper_);
  ASSERT_NE(run, nullptr);
  EXPECT_FALSE(run->Counting());  // still held, with nobody to ask
  EXPECT_EQ(folder_.Read(L"Hold.dat").size(), 24u);

  ASSERT_TRUE(StartKavelin());
  const KavelinProcess& second = Kavelin();
  const HWND window = WaitForPromptOf(second, helper_, run->Pid());
  ASSERT_NE(window, nullptr);
  PromptWindow(window).Decide(L"允许");
  EXPECT_TRUE(WaitUntil([&] { return run->Counting(); }, 5s));
  EXPECT_TRUE(WaitUntil([&] { return folder_.Read(L"Hold.dat").empty(); }, 5s)) << HeldNames(folder_);
}

TEST_F(DecisionPromptTest, AProgramHeldWhenKavelinWasEndedRunsOnAtTheNextStartWhenARuleWasAddedMeanwhile) {
  const std::unique_ptr<HelperRun> run = HeldWhenKavelinWasEnded(folder_, helper_);
  ASSERT_NE(run, nullptr);
  EXPECT_FALSE(run->Counting());
  folder_.Write(L"Trust.dat", TrustDatTrusting(helper_.Path()));

  ASSERT_TRUE(StartKavelin());
  const KavelinProcess& second = Kavelin();
  EXPECT_TRUE(WaitUntil([&] { return run->Counting(); }, 10s));
  EXPECT_EQ(VisiblePrompt(second), nullptr);
  EXPECT_TRUE(WaitUntil([&] { return folder_.Read(L"Hold.dat").empty(); }, 5s));
}

TEST_F(DecisionPromptTest, TwoHelpersStartedTogetherArePresentedOneAfterTheOther) {
  ASSERT_TRUE(StartKavelin());
  const KavelinProcess& kavelin = Kavelin();
  HelperRun one(helper_, L"--count");
  HelperRun two(helper_, L"--count");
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

  window = WaitForPromptOf(kavelin, helper_, blocked.Pid());
  ASSERT_NE(window, nullptr);  // the same window, with the other helper
  EXPECT_EQ(::SendMessageW(FindChild(window, L"Button", L"允许"), BM_GETCHECK, 0, 0), BST_CHECKED);
  PromptWindow(window).Decide(L"阻止");
  EXPECT_TRUE(blocked.Ended());
  EXPECT_TRUE(allowed.Counting());
  EXPECT_TRUE(PromptCloses(kavelin));
  EXPECT_EQ(Logged().size(), 2u);
}

TEST_F(DecisionPromptTest, TrustWhileAnotherProgramLocksTrustDatSaysSoLeavesItAsItWasAndRunsTheProgram) {
  ASSERT_TRUE(StartKavelin());
  const KavelinProcess& kavelin = Kavelin();
  HelperRun run(helper_, L"--count");
  const HWND window = WaitForPromptOf(kavelin, helper_, run.Pid());
  ASSERT_NE(window, nullptr);
  // Kavelin leaves an empty Trust.dat when it first looks at the file, within seconds of its start.
  ASSERT_TRUE(WaitUntil(
      [&] { return ::GetFileAttributesW(folder_.PathOf(L"Trust.dat").c_str()) != INVALID_FILE_ATTRIBUTES; }, 10s));
  const std::string before = folder_.Read(L"Trust.dat");
  // Open without sharing, as an editor or a backup program might; not while
  // Kavelin's own look at the file (every two seconds) has it open.
  HANDLE lock = INVALID_HANDLE_VALUE;
  ASSERT_TRUE(WaitUntil(
      [&] {
        lock = ::CreateFileW(folder_.PathOf(L"Trust.dat").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
        return lock != INVALID_HANDLE_VALUE;
      },
      5s));
  PromptWindow(window).Decide(L"以后不再拦截", 0);
  const HWND box = kavelin.WaitForMessageBox();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(MessageBoxText(box), L"无法完成操作");
  ClickButton(FindChild(box, L"Button"));
  ::CloseHandle(lock);
  EXPECT_TRUE(PromptCloses(kavelin));
  EXPECT_TRUE(WaitUntil([&] { return run.Counting(); }, 5s));
  EXPECT_EQ(folder_.Read(L"Trust.dat"), before);
}

TEST_F(DecisionPromptTest, ExitWithAProgramWaitingAsksOnceThenEndsAndLogsItAndExits) {
  ASSERT_TRUE(StartKavelin());
  const KavelinProcess& kavelin = Kavelin();
  HelperRun run(helper_, L"--count");
  const HWND window = WaitForPromptOf(kavelin, helper_, run.Pid());
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(kavelin.ChooseTrayItem(L"退出"));
  HWND box = kavelin.WaitForMessageBox();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(MessageBoxText(box), L"还有1个程序等待处理, 退出将阻止它们。确认退出Kavelin?");
  ClickButton(::GetDlgItem(box, IDNO));
  EXPECT_TRUE(WaitUntil([&] { return !::IsWindow(box); }));
  EXPECT_TRUE(kavelin.Running());
  EXPECT_NE(VisiblePrompt(kavelin), nullptr);
  EXPECT_FALSE(run.Ended(0ms));

  ASSERT_TRUE(kavelin.ChooseTrayItem(L"退出"));
  box = kavelin.WaitForMessageBox();
  ASSERT_NE(box, nullptr);
  ClickButton(::GetDlgItem(box, IDYES));
  EXPECT_TRUE(run.Ended());
  ASSERT_TRUE(kavelin.WaitForExit());
  const auto logged = Logged();
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_EQ(logged[0].Mode, LogMode::UserBlock);
}

TEST_F(DecisionPromptTest, LongPathIsShortenedAndShownInFullInItsTip) {
  const HelperProgram deep(folder_, L"Some Vendor Software\\Application Suite\\bin\\long_application_name.exe");
  ASSERT_TRUE(deep.Copied());
  ASSERT_TRUE(StartKavelin());
  const KavelinProcess& kavelin = Kavelin();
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
