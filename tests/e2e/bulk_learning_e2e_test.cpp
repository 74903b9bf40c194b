// Many programs at once, and a learning week: a flood of one untrusted
// program is ended by "全部阻止" and one "是"; with learning mode on (Set.ini
// says until a year ahead) an untrusted program runs unasked and is logged
// and remembered, and trusted from the review it runs unasked after learning
// mode has ended.
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/local_time_text.h"
#include "prompt_case.h"
#include "rules/learned_programs.h"

namespace kavelin::e2e {
namespace {

using namespace std::chrono_literals;

using BulkLearningTest = PromptCase;

// Whether the window thread answers a message at all within a generous while.
bool Answers(HWND window) {
  DWORD_PTR result = 0;
  return ::SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 10000, &result) != 0;
}

TEST_F(BulkLearningTest, AFloodOfOneProgramIsEndedByBlockAllAndOneYes) {
  constexpr int kFlood = 200;
  ASSERT_TRUE(StartKavelin());
  const KavelinProcess& kavelin = Kavelin();
  std::vector<std::unique_ptr<HelperRun>> runs;
  for (int i = 0; i < kFlood; ++i) runs.push_back(std::make_unique<HelperRun>(helper_, L"--count"));
  HWND window = nullptr;
  // All held: the one shown and the rest waiting behind it.
  const std::wstring waiting = L"还有" + std::to_wstring(kFlood - 1) + L"个程序等待处理";
  ASSERT_TRUE(WaitUntil(
      [&] {
        window = VisiblePrompt(kavelin);
        return window != nullptr && FindChild(window, L"Static", waiting.c_str()) != nullptr;
      },
      120s));
  EXPECT_TRUE(Answers(kavelin.MainWindow()));
  // None counts: each is held (looked at all together, not one after another).
  std::vector<std::int64_t> counts;
  for (const auto& run : runs) counts.push_back(run->Counter());
  std::this_thread::sleep_for(400ms);
  for (std::size_t i = 0; i < runs.size(); ++i) EXPECT_EQ(runs[i]->Counter(), counts[i]) << i;
  const std::wstring sameFile = L"同样处理运行同一文件的" + std::to_wstring(kFlood - 1) + L"个等待中的程序";
  EXPECT_NE(FindChild(window, L"Button", sameFile.c_str()), nullptr);

  const HWND link = FindChild(window, L"Static", L"全部阻止");
  ASSERT_NE(link, nullptr);
  ClickControl(link);
  const HWND box = kavelin.WaitForMessageBox();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(MessageBoxText(box), L"阻止全部" + std::to_wstring(kFlood) + L"个等待中的程序?");
  ClickButton(::GetDlgItem(box, IDYES));
  for (const auto& run : runs) EXPECT_TRUE(run->Ended(30s));
  EXPECT_TRUE(PromptCloses(kavelin));
  EXPECT_TRUE(Answers(kavelin.MainWindow()));
  ASSERT_TRUE(WaitUntil([&] { return Logged().size() >= static_cast<std::size_t>(kFlood); }, 30s));
  for (const LogRecord& record : Logged()) EXPECT_EQ(record.Mode, LogMode::UserBlock);
  EXPECT_TRUE(kavelin.Running());
}

TEST_F(BulkLearningTest, LearningModeLetsAProgramRunUnaskedAndItsReviewTrustsIt) {
  const std::string yearAhead = FormatLocalTime(LaterBy(Now(), 365LL * 86400));
  folder_.Write(L"Set.ini", "[Set]\r\nInstall=1\r\nLearnUntil=" + yearAhead + "\r\n");
  ASSERT_TRUE(StartKavelin());
  const KavelinProcess& kavelin = Kavelin();
  {
    HelperRun run(helper_, L"--count");
    EXPECT_TRUE(WaitUntil([&] { return run.Counting(); }, 10s));
    EXPECT_EQ(VisiblePrompt(kavelin), nullptr);
    ASSERT_TRUE(WaitUntil([&] { return !Logged().empty(); }, 10s));
    ExpectLogged(Logged()[0], helper_, LogMode::AutoLearned, 0, OwnPath());
  }
  // Learned.dat is put in place on a thread of Kavelin's own, soon after.
  std::vector<LearnedProgram> learned;
  ASSERT_TRUE(WaitUntil(
      [&] {
        learned = ParseLearnedPrograms(folder_.Read(L"Learned.dat"));
        return !learned.empty();
      },
      10s));
  ASSERT_EQ(learned.size(), 1u);
  EXPECT_EQ(learned[0].Path, platform::win32::Narrow(helper_.Path()));
  EXPECT_EQ(learned[0].Count, 1u);
  // Who signed it is checked after it ran, and written beside it for the review.
  EXPECT_TRUE(WaitUntil(
      [&] {
        const auto now = ParseLearnedPrograms(folder_.Read(L"Learned.dat"));
        return now.size() == 1 && now[0].Signer == "未签名";
      },
      10s));

  // The review: the helper's folder, then the helper; ticked and trusted.
  ASSERT_TRUE(kavelin.ChooseTrayItem(L"查看学习结果"));
  const HWND review = kavelin.WaitForWindow(L"frm_Learn", L"学习结果");
  ASSERT_NE(review, nullptr);
  const HWND list = FindChild(review, L"SysListView32");
  ASSERT_NE(list, nullptr);
  const auto rows = ListTexts(list);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1], L"    helper.exe");
  CheckListItem(list, 1);
  ClickButton(FindChild(review, L"Button", L"信任所选"));
  ASSERT_TRUE(WaitUntil([&] { return Rules().size() == 1; }, 10s));
  EXPECT_EQ(Rules()[0].Kind, 0);
  EXPECT_EQ(Rules()[0].Hash.Read(), learned[0].Md5);
  EXPECT_TRUE(WaitUntil([&] { return ListTexts(list).empty(); }, 5s));
  EXPECT_TRUE(WaitUntil([&] { return ParseLearnedPrograms(folder_.Read(L"Learned.dat")).empty(); }, 10s));

  // Learning mode ended: the trusted helper runs unasked, by its rule.
  ASSERT_TRUE(kavelin.ChooseTrayItem(L"结束学习模式"));
  ASSERT_TRUE(WaitUntil([&] { return folder_.Read(L"Set.ini").find("LearnUntil=\r\n") != std::string::npos; }, 5s));
  const std::size_t before = Logged().size();
  HelperRun again(helper_, L"--count");
  EXPECT_TRUE(WaitUntil([&] { return again.Counting(); }, 10s));
  EXPECT_EQ(VisiblePrompt(kavelin), nullptr);
  ASSERT_TRUE(WaitUntil([&] { return Logged().size() > before; }, 10s));
  EXPECT_EQ(Logged().back().Mode, LogMode::AutoProgramRule);
}

}  // namespace
}  // namespace kavelin::e2e
