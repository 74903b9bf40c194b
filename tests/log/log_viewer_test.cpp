#include "log/log_viewer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "log/log_store.h"
#include "log/log_viewer_table.h"
#include "platform/ansi_codec.h"
#include "platform/fake/fake_clipboard.h"
#include "platform/fake/fake_file_system.h"
#include "platform/fake/fake_message_boxes.h"
#include "platform/fake/fake_shell_folders.h"
#include "support/scratch_files.h"

namespace kavelin {
namespace {

LogRecord Record(const std::string& program, const std::string& parent, std::int32_t mode, std::int32_t detail,
                 std::uint16_t second) {
  LogRecord record;
  record.ImagePath.Assign(program);
  record.CommandLine.Assign("\"" + program + "\" /s");
  record.ParentPath.Assign(parent);
  record.Time = {2013, 1, 6, 5, 9, 3, second, 500};
  record.CompanyName.Assign("公司");
  record.FileDescription.Assign("  描述  ");
  record.Mode = static_cast<LogMode>(mode);
  record.Detail = detail;
  return record;
}

class NullProfile final : public platform::ProfileFile {
 public:
  std::int32_t ReadInt(const std::string&, const std::string&, std::int32_t d, const std::string&) noexcept override {
    return d;
  }
  bool WriteString(const std::string&, const std::string& key, const std::string& value,
                   const std::string&) noexcept override {
    Writes.push_back(key + "=" + value);
    return true;
  }
  std::vector<std::string> Writes;
};

class RecordingLocator final : public FileLocator {
 public:
  void Locate(const std::string& path, platform::NativeWindow owner) noexcept override {
    Paths.push_back(path);
    Owner = owner;
  }
  std::vector<std::string> Paths;
  platform::NativeWindow Owner = nullptr;
};

struct LogViewerTest : ::testing::Test {
  test::ScratchFiles scratch;
  LogStore store{scratch.Files(), scratch.PathOf("Log.dat")};
  platform::fake::FakeMessageBoxes boxes;
  NullProfile profile;
  RecordingLocator locator;
  platform::fake::FakeClipboard clipboard;
  platform::fake::FakeShellFolders shellFolders;
  SaveFolder saveFolder{scratch.Files(), shellFolders};
  Settings settings;
  LogViewerServices services{scratch.Files(), boxes, profile, clipboard, store, locator, saveFolder};
  LogViewer viewer{services, settings, "C:\\Kavelin"};
  int window = 0;

  // Three records, oldest first: a user's block of the parent too, a trust of
  // both files, and an automatic allowance by the parent's rule.
  void WriteThree() {
    store.WriteLog(Record("C:\\a.exe", "(n/a)", 1, 1, 1));
    store.WriteLog(Record("C:\\b.exe", "C:\\a.exe", 2, 2, 2));
    store.WriteLog(Record("C:\\程序\\c.exe", "C:\\Windows\\explorer.exe", 5, 0, 3));
    viewer.ReadLog();
  }
};

TEST_F(LogViewerTest, EachRecordIsSevenRowsNewestFirst) {
  WriteThree();
  const LogRows& rows = viewer.Rows();
  ASSERT_EQ(rows.RowCount(), 21);
  EXPECT_EQ(viewer.StatusText(), "日志-> 3");
  // The newest record, an automatic allowance by the parent's rule, line by line.
  const std::vector<std::string> newest = {
      "时间> 2013-01-05 09:03:03",
      "程序> C:\\程序\\c.exe",
      "参数> \"C:\\程序\\c.exe\" /s",
      "公司-> 公司  描述-> 描述",
      "父程序> C:\\Windows\\explorer.exe",
      "结果-> 允许  自动-> 父程序规则",
      "",
  };
  for (int row = 1; row <= 7; ++row) EXPECT_EQ(rows.RowText(row), newest[row - 1]) << row;
  EXPECT_EQ(rows.RowText(13), "结果-> 允许  添加到白名单-> 程序和父程序");
  EXPECT_EQ(rows.RowText(15), "时间> 2013-01-05 09:03:01");
  EXPECT_EQ(rows.RowText(19), "父程序> (n/a)");
  EXPECT_EQ(rows.RowText(20), "结果-> 阻止  其它-> 结束父程序进程");
  EXPECT_EQ(rows.RowText(22), "");

  // Icons on rows 2 and 5 of each block only; one text per distinct path.
  for (std::int64_t row = 1; row <= 21; ++row) {
    const auto icon = rows.IconPathOf(row);
    const std::int32_t place = PlaceOfRow(row).Row;
    ASSERT_EQ(icon.has_value(), place == 2 || place == 5) << row;
    if (icon) {
      EXPECT_EQ(rows.Text(*icon), LocatePathOf(rows.RowText(row))) << row;
    }
  }
  EXPECT_EQ(rows.IconPathOf(16), rows.IconPathOf(12));  // C:\a.exe: the oldest program, the parent of the next
}

TEST_F(LogViewerTest, RowNumbersGiveBlockAndPlace) {
  struct Case {
    std::int64_t row, block;
    std::int32_t place;
  };
  for (const Case c : {Case{1, 1, 1}, Case{2, 1, 2}, Case{7, 1, 7}, Case{8, 2, 1}, Case{9, 2, 2}, Case{12, 2, 5},
                       Case{14, 2, 7}, Case{15, 3, 1}}) {
    EXPECT_EQ(PlaceOfRow(c.row).Block, c.block) << c.row;
    EXPECT_EQ(PlaceOfRow(c.row).Row, c.place) << c.row;
  }
}

TEST_F(LogViewerTest, MenuEnablingFollowsRowsAndSelection) {
  // "刷新" and "200%比例显示" always: the display size can be turned back on an empty log.
  const LogMenuEnabling empty{.Refresh = true, .Large = true};
  const LogMenuEnabling noSelection{.Save = true, .Clear = true};
  const LogMenuEnabling copyOnly{.Copy = true, .Save = true, .Clear = true};
  const LogMenuEnabling all{.Locate = true, .Copy = true, .Save = true, .Clear = true};
  struct Case {
    std::int64_t rows, selected;
    LogMenuEnabling expected;
  } cases[] = {
      {0, 0, empty},     {21, 0, noSelection},  // an empty log; a click below the last row
      {21, 9, all},      {21, 12, all},        {21, 2, all},       {21, 19, all},
      {21, 8, copyOnly}, {21, 13, copyOnly},   {21, 14, copyOnly}, {21, 22, noSelection},
  };
  for (const auto& c : cases) EXPECT_EQ(MenuEnablingFor(c.rows, c.selected), c.expected) << c.selected;
}

TEST_F(LogViewerTest, LocateHandsOnThePathAloneAndCopyTheWholeRow) {
  WriteThree();
  viewer.LocateRow(12, &window);  // the parent row of the second block
  viewer.LocateRow(19, &window);
  viewer.LocateRow(0, &window);  // nothing selected
  EXPECT_EQ(locator.Paths, (std::vector<std::string>{"C:\\a.exe", "(n/a)"}));
  EXPECT_EQ(locator.Owner, &window);
  EXPECT_EQ(LocatePathOf("no mark"), "o mark");
  viewer.CopyRow(6);  // a result row, whole
  viewer.CopyRow(0);  // nothing selected: the clipboard keeps it
  EXPECT_EQ(clipboard.Text, "结果-> 允许  自动-> 父程序规则");
  EXPECT_EQ(clipboard.Puts, 1);
}

TEST_F(LogViewerTest, SavedTextIsEveryRowWithCrLfInTheAnsiCodePage) {
  store.WriteLog(Record("C:\\a.exe", "(n/a)", 0, 0, 1));
  store.WriteLog(Record("C:\\程序\\c.exe", "C:\\a.exe", 3, 1, 2));
  viewer.ReadLog();
  viewer.SaveTo(scratch.PathOf("log.txt"), &window);
  std::string expected;
  for (std::int64_t row = 1; row <= viewer.Rows().RowCount(); ++row) {
    expected += platform::Utf8ToAnsi(viewer.Rows().RowText(row)) + "\r\n";
  }
  const std::string saved = scratch.Read("log.txt");
  EXPECT_EQ(saved, expected);
  std::size_t lines = 0;
  for (std::size_t at = saved.find("\r\n"); at != std::string::npos; at = saved.find("\r\n", at + 2)) ++lines;
  EXPECT_EQ(lines, 14u);
  EXPECT_NE(saved.find(platform::Utf8ToAnsi("程序> C:\\程序\\c.exe\r\n")), std::string::npos);
  EXPECT_TRUE(boxes.Calls.empty());

  viewer.SaveTo("", &window);         // cancelled
  if (auto* fake = scratch.Fake()) {  // the real disk refuses a missing folder by itself
    fake->FailWhen = [](platform::fake::FileOperation operation, const std::string& path) {
      return operation == platform::fake::FileOperation::Write && path.find("missing folder") != std::string::npos;
    };
  }
  viewer.SaveTo(scratch.PathOf("missing folder\\log.txt"), &window);
  ASSERT_EQ(boxes.Calls.size(), 1u);
  EXPECT_EQ(boxes.Calls[0].Text, "无法完成操作");
  EXPECT_EQ(boxes.Calls[0].Flags, platform::kMbIconWarning);
  EXPECT_EQ(boxes.Calls[0].Owner, &window);
}

TEST_F(LogViewerTest, SaveDialogOpensWhereTheLogWasLastSavedElseInTheDocuments) {
  constexpr const char* kDocuments = "C:\\Users\\user\\Documents";
  EXPECT_EQ(viewer.SaveDialogFolder(), "");  // nothing known: the dialog chooses
  shellFolders.Folders[kDocumentsFolderId] = kDocuments;
  EXPECT_EQ(viewer.SaveDialogFolder(), kDocuments);
  WriteThree();
  if (auto* fake = scratch.Fake()) {
    fake->FailWhen = [](platform::fake::FileOperation operation, const std::string& path) {
      return operation == platform::fake::FileOperation::Write && path.find("missing folder") != std::string::npos;
    };
  }
  viewer.SaveTo(scratch.PathOf("missing folder\\log.txt"), &window);
  EXPECT_EQ(viewer.SaveDialogFolder(), kDocuments);  // a failed save is no place to return to
  viewer.SaveTo(scratch.PathOf("log.txt"), &window);
  const std::string scratchFolder = FolderOfPath(scratch.PathOf("log.txt"));
  EXPECT_EQ(viewer.SaveDialogFolder(), scratchFolder);
  // The viewer's window is made anew at each opening; the folder stays for the run.
  const LogViewer reopened{services, settings, "C:\\Kavelin"};
  EXPECT_EQ(reopened.SaveDialogFolder(), scratchFolder);
}

TEST(SaveFolderTest, TheLastFolderSavedToWhileItExistsElseTheDocuments) {
  platform::fake::FakeFileSystem files;
  platform::fake::FakeShellFolders shellFolders;
  shellFolders.Folders[kDocumentsFolderId] = "C:\\Docs";
  SaveFolder folder(files, shellFolders);
  ASSERT_TRUE(files.MakeDirectory("C:\\Logs"));
  folder.Saved("C:\\Logs\\a.txt");
  EXPECT_EQ(folder.InitialFolder(), "C:\\Logs");
  folder.Saved("b.txt");  // no folder in it: the last one stays
  EXPECT_EQ(folder.InitialFolder(), "C:\\Logs");
  ASSERT_TRUE(files.RemoveEmptyDirectory("C:\\Logs"));
  EXPECT_EQ(folder.InitialFolder(), "C:\\Docs");

  struct Case {
    const char* path;
    const char* folder;
  } cases[] = {
      {"C:\\Logs\\a.txt", "C:\\Logs"},
      {"C:\\a.txt", "C:\\"},  // the root, not the drive's current folder
      {"\\\\server\\share\\a.txt", "\\\\server\\share"},
      {"a.txt", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(FolderOfPath(c.path), c.folder) << c.path;
}

TEST_F(LogViewerTest, OnlyWholeRecordsAreShown) {
  viewer.ReadLog();  // no Log.dat
  EXPECT_EQ(viewer.Rows().RowCount(), 0);
  EXPECT_EQ(viewer.StatusText(), "当前没有日志");
  store.WriteLog(Record("C:\\a.exe", "(n/a)", 0, 0, 1));
  scratch.SetReadOnly("Log.dat", false);
  scratch.Write("Log.dat", scratch.Read("Log.dat") + std::string(68, 'y'));
  viewer.ReadLog();
  EXPECT_EQ(viewer.Rows().RowCount(), 7);
  EXPECT_EQ(viewer.StatusText(), "日志-> 1");
}

TEST_F(LogViewerTest, ClearingAsksFirstAndNoLeavesEverything) {
  WriteThree();
  const std::string before = scratch.Read("Log.dat");
  boxes.Answers = {platform::kIdNo, platform::kIdYes};
  EXPECT_FALSE(viewer.ClearLog(&window));
  EXPECT_EQ(viewer.Rows().RowCount(), 21);
  EXPECT_EQ(scratch.Read("Log.dat"), before);
  EXPECT_TRUE(viewer.ClearLog(&window));
  EXPECT_EQ(viewer.Rows().RowCount(), 0);
  EXPECT_EQ(scratch.Read("Log.dat"), "");
  EXPECT_TRUE(scratch.IsReadOnly("Log.dat"));
  ASSERT_EQ(boxes.Calls.size(), 2u);
  EXPECT_EQ(boxes.Calls[0].Text, "确认清除?");
  EXPECT_EQ(boxes.Calls[0].Flags, platform::kMbYesNo | platform::kMbIconInformation);
  EXPECT_EQ(boxes.Calls[0].Owner, &window);
}

TEST_F(LogViewerTest, LargeShowTogglesSizesAndIsWrittenAtOnce) {
  WriteThree();
  EXPECT_EQ(viewer.DisplaySize().IconPixels, 16);
  viewer.ToggleLargeShow();
  EXPECT_TRUE(settings.LargeShow);
  const LogDisplaySize large = viewer.DisplaySize();
  EXPECT_EQ(large.IconPixels, 32);
  EXPECT_EQ(large.FontPoints, 12);
  EXPECT_EQ(large.ColumnTwips, 12000);
  EXPECT_EQ(viewer.Rows().RowCount(), 21);  // read again
  ASSERT_EQ(profile.Writes.size(), 10u);    // the whole section, as at the exit
  EXPECT_EQ(profile.Writes.back(), "LargeShow=1");
  viewer.ToggleLargeShow();
  EXPECT_EQ(profile.Writes.back(), "LargeShow=0");
  EXPECT_EQ(viewer.DisplaySize().ColumnTwips, 8000);
}

TEST(LogListPlaceTest, ListFillsTheClientAreaAboveTheStatusBarUnlessTheWindowIsTooSmall) {
  EXPECT_EQ(PlaceLogList(13000, 6915, 12870, 6390, 330), (LogListPlace{true, 12870, 6060}));
  EXPECT_EQ(PlaceLogList(3999, 6915, 3870, 6390, 330), LogListPlace{});
  EXPECT_EQ(PlaceLogList(4000, 2999, 3870, 2475, 330), LogListPlace{});
  EXPECT_EQ(PlaceLogList(4000, 3000, 3870, 300, 330), (LogListPlace{true, 3870, 300}));
}

}  // namespace
}  // namespace kavelin
