#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "prompt/locate_file.h"
#include "prompt/prompt_placement.h"
#include "prompt/tool_tip.h"
#include "prompt_fixture.h"

namespace kavelin::test {
namespace {

constexpr const char* kLongPath = "C:\\Program Files\\Some Vendor\\Some Product\\bin\\application.exe";  // 61 bytes
constexpr const char* kLauncher = "C:\\Tools\\Launcher.exe";

TEST_F(PromptTest, PanelShowsTheEntryAndShortensOnlyWhatIsTooWide) {
  Versions.Strings["C:\\Tools\\Launcher.exe|CompanyName"] = "启动器公司";
  Intercept(700, 600, kLongPath, kLauncher);
  Versions.Strings["C:\\Tools\\Launcher.exe|CompanyName"] = "Read at presentation";
  Intercept(701, 600, "C:\\Tools\\App.exe", kLauncher);
  Queue.Enqueue({});  // hand-made: no size, an unknown parent
  PendingProcess handMade;
  handMade.ImagePath = "C:\\Tools\\App.exe";
  handMade.CommandLine = std::string(60, 'x');
  handMade.Pid = 702;
  handMade.ParentPath = "(n/a)";
  handMade.ParentPid = -1;
  handMade.FileSize = -1;
  const_cast<PendingProcess&>(Queue.Entry(2)) = handMade;

  const DetailsPanel& first = View.Details;
  EXPECT_EQ(first.FileName, "C:\\...\\Some Product\\bin\\application.exe");
  EXPECT_TRUE(first.NameCut);
  EXPECT_EQ(first.Parent, kLauncher);
  EXPECT_FALSE(first.ParentCut);
  EXPECT_EQ(first.Pid, "700");
  EXPECT_EQ(first.ParentPid, "600");
  EXPECT_EQ(first.Size, "大小>  " + std::to_string(Files.Contents(kLongPath).size()) + " 字节");
  EXPECT_EQ(first.Company, "公司>  Maker of " + std::string(kLongPath));
  EXPECT_EQ(first.Description, "描述>  Tool");
  EXPECT_EQ(first.ParentCompany, "公司>  启动器公司");
  EXPECT_EQ(first.ParentDescription, "描述>  ");
  EXPECT_EQ(View.Icons, (std::pair<std::string, std::string>{kLongPath, kLauncher}));

  Prompt.Commit();
  EXPECT_EQ(View.Details.ParentCompany, "公司>  Read at presentation");  // the parent's file, read now
  EXPECT_FALSE(View.Details.NameCut);

  Prompt.Commit();
  const DetailsPanel& third = View.Details;
  EXPECT_EQ(third.Param, std::string(37, 'x') + "...");
  EXPECT_TRUE(third.ParamCut);
  EXPECT_EQ(third.Parent, "(n/a)");
  EXPECT_EQ(third.ParentPid, "-1");
  EXPECT_EQ(third.Size, "大小>  -1 字节");
  EXPECT_EQ(third.ParentCompany, "公司>  ");
  EXPECT_EQ(View.Icons.second, "(n/a)");
}

// The presented files are held and read on errand threads: a parent's file
// that another program holds up (an oplock never let go) costs the window
// thread one deadline. The program is shown as one whose files changed since
// judged, the decision goes on, and once the file lets go the next program
// is presented in full.
TEST(PresentedFilesTest, AFileHeldUpCostsTheWindowThreadOneDeadlineAndTheDecisionGoesOn) {
  struct RigPlatform final : ErrandPlatform {
    explicit RigPlatform(PromptRig*& rig) : Rig(rig) {}
    platform::FileSystem& Files() noexcept override { return Rig->Files; }
    platform::FileVersionInfo& Versions() noexcept override { return Rig->Versions; }
    PromptRig*& Rig;
  };
  PromptRig* rig = nullptr;
  ErrandThreads errands([&rig] { return std::make_unique<RigPlatform>(rig); });
  PromptRig t(&errands);
  rig = &t;
  t.Versions.Strings[std::string(kLauncher) + "|CompanyName"] = "启动器公司";

  t.Intercept(700, 600, "C:\\Tools\\App.exe", kLauncher, [&t] { t.Files.BlockOpens(kLauncher); });
  EXPECT_TRUE(t.Prompt.PromptOpen());
  EXPECT_EQ(t.View.Details.ParentCompany, "公司>  ");
  EXPECT_EQ(t.View.Icons, (std::pair<std::string, std::string>{"", ""}));
  t.Prompt.SelectOption(PromptOption::Allow);
  t.Prompt.Commit();
  EXPECT_TRUE(t.Processes.Find(700)->Running());
  ASSERT_EQ(t.Logged().size(), 1u);

  t.Files.UnblockOpens(kLauncher);
  for (int i = 0; i < 500 && errands.Busy() != 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_EQ(errands.Busy(), 0u);
  t.Intercept(701, 600, "C:\\Tools\\App.exe", kLauncher);
  EXPECT_EQ(t.View.Details.ParentCompany, "公司>  启动器公司");
  EXPECT_EQ(t.View.Icons, (std::pair<std::string, std::string>{"C:\\Tools\\App.exe", kLauncher}));
}

// The parent a process names stays "父程序"; the process that really made it
// is named beside it only when it is another.
TEST(CreatorNoteTest, NamesTheCreatorOnlyWhereItIsNotTheNamedParent) {
  PendingProcess entry;
  EXPECT_EQ(CreatorNote(entry), "");
  entry.CreatorPid = 4242;
  entry.CreatorPath = "C:\\Tools\\Launcher.exe";
  EXPECT_EQ(CreatorNote(entry), "创建者不是父程序: Launcher.exe (PID 4242)");
  entry.CreatorPath = "(n/a)";
  EXPECT_EQ(CreatorNote(entry), "创建者不是父程序: (n/a) (PID 4242)");

  DetailsPanel panel;
  panel.CreatorNote = "创建者不是父程序: x.exe (PID 1)";
  EXPECT_EQ(NoteLine(panel), panel.CreatorNote);
  panel.UpdateNote = "此程序的文件已改变";
  EXPECT_EQ(NoteLine(panel), "此程序的文件已改变  创建者不是父程序: x.exe (PID 1)");
  panel.CreatorNote.clear();
  EXPECT_EQ(NoteLine(panel), "此程序的文件已改变");
}

TEST_F(PromptTest, TipShowsTheFullTextOfAShortenedLabelOnly) {
  Intercept(700, 600, kLongPath, kLauncher);
  Prompt.HoverText(PanelText::Parent);  // shown in full: no tip
  EXPECT_FALSE(View.Tip.has_value());

  Prompt.HoverText(PanelText::FileName);
  ASSERT_TRUE(View.Tip.has_value());
  EXPECT_EQ(View.Tip->Text, kLongPath);
  EXPECT_TRUE(View.Tip->Hand);
  // The prompt stands at the right of the screen: the tip ends at the screen's edge.
  EXPECT_EQ(View.Tip->Left, 15360 - 61 * TestPromptView::kTwipsPerByte);
  EXPECT_EQ(View.Tip->Top, View.Location.Top + 300);

  Prompt.HoverPanel();
  EXPECT_FALSE(View.Tip.has_value());

  // Clicking a path tip hides it and shows the file in Explorer.
  Prompt.HoverText(PanelText::FileName);
  Prompt.ClickTip();
  EXPECT_FALSE(View.Tip.has_value());
  ASSERT_EQ(Shell.Calls.size(), 1u);
  EXPECT_EQ(Shell.Calls[0], "/select,\"" + std::string(kLongPath) + "\"");
}

TEST_F(PromptTest, CommandLineTipHasTheArrowAndAClickOnlyHidesIt) {
  Intercept(700, 600, kLongPath, kLauncher);  // its command line is 70 bytes
  Prompt.HoverText(PanelText::Param);
  ASSERT_TRUE(View.Tip.has_value());
  EXPECT_FALSE(View.Tip->Hand);
  Prompt.ClickTip();
  EXPECT_FALSE(View.Tip.has_value());
  EXPECT_TRUE(Shell.Calls.empty());
}

TEST(TipLeftTest, EndsAtTheScreensRightEdgeWhenItWouldRunPastIt) {
  struct Case {
    std::int32_t LabelLeft, TipWidth, ScreenWidth, Left;
  } cases[] = {
      {12000, 3000, 15360, 12000},  // fits
      {13000, 3000, 15360, 12360},  // pushed left to end at the edge
      {1000, 16000, 15360, 1000},   // wider than the screen: stays
  };
  for (const auto& c : cases) EXPECT_EQ(TipLeft(c.LabelLeft, c.TipWidth, c.ScreenWidth), c.Left) << c.LabelLeft;
}

TEST(PromptPlacementTest, ByMonLocateUnlessDragged) {
  struct Case {
    std::int32_t MonLocate;
    std::optional<PromptPos> DraggedTo;
    PromptPlace Place;
  } cases[] = {
      {0, {}, {9420, 5120}}, {1, {}, {9420, 2835}},     {2, {}, {5010, 2835}},
      {7, {}, {5010, 2835}}, {0, {{300, 0}}, {300, 0}}, {1, {{0, 0}}, {0, 0}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PromptPlacement(c.MonLocate, c.DraggedTo, 15360, 11520, 5340, 5850), c.Place) << c.MonLocate;
  }
  EXPECT_EQ(PromptPlacement(2, {}, 15361, 11521, 5340, 5850), (PromptPlace{5010.5, 2835.5}));  // exact halves
}

TEST(LocateFileTest, ExplorerSelectsAnExistingFileWithItsPathQuoted) {
  platform::fake::FakeFileSystem files;
  platform::fake::FakeShell shell;
  platform::fake::FakeMessageBoxes boxes;
  files.PutFile("C:\\a,b\\x.exe", "x");
  ASSERT_TRUE(files.MakeDirectory("C:\\Tools"));
  auto* const owner = reinterpret_cast<platform::NativeWindow>(0x1234);

  LocateFile(files, shell, boxes, "C:\\a,b\\x.exe", owner);
  ASSERT_EQ(shell.Calls.size(), 1u);
  EXPECT_EQ(shell.Calls[0], "/select,\"C:\\a,b\\x.exe\"");
  EXPECT_TRUE(boxes.Calls.empty());

  for (const char* missing : {"C:\\Tools\\gone.exe", "C:\\Tools", "(n/a)"}) {
    LocateFile(files, shell, boxes, missing, owner);
  }
  EXPECT_EQ(shell.Calls.size(), 1u);
  ASSERT_EQ(boxes.Calls.size(), 3u);
  for (const auto& call : boxes.Calls) {
    EXPECT_EQ(call.Text, "文件不存在");
    EXPECT_EQ(call.Flags, platform::kMbIconWarning);
    EXPECT_EQ(call.Owner, owner);
  }
}

}  // namespace
}  // namespace kavelin::test
