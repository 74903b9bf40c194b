/*
 * Drives LogViewer against a LogStore in scratch files, with fakes for message boxes, clipboard,
 * shell folders and the settings profile. It checks the rows the viewer builds and its menu,
 * locate, copy, save, clear and display-size actions. Each record read from Log.dat becomes a
 * block of seven rows, newest block first. The free functions PlaceOfRow, MenuEnablingFor,
 * LocatePathOf, FolderOfPath and PlaceLogList are also checked on their own. The viewer sees
 * written records only after ReadLog, and the SaveFolder reached through the shared services keeps
 * the last good save folder across viewers.
 */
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

// Fills every field a row shows. The padded description checks trimming in the fourth row of a
// block, and the second value makes each record's time tell the records apart.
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

// Reads always yield the caller's default, and each write is kept as "key=value" so the count and
// order of written keys can be checked.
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

// Keeps every path handed on, in order, and the last owner window.
class RecordingLocator final : public FileLocator {
 public:
  void Locate(const std::string& path, platform::NativeWindow owner) noexcept override {
    Paths.push_back(path);
    Owner = owner;
  }
  std::vector<std::string> Paths;
  platform::NativeWindow Owner = nullptr;
};

// Members are built in declaration order, and later members take references to earlier ones: Store
// to Scratch, Services to Store, Locator and Folder, and Viewer to Services. This order must be
// kept.
struct LogViewerTest : ::testing::Test {
  test::ScratchFiles Scratch;
  LogStore Store{Scratch.Files(), Scratch.PathOf("Log.dat")};
  platform::fake::FakeMessageBoxes Boxes;
  NullProfile Profile;
  RecordingLocator Locator;
  platform::fake::FakeClipboard Clipboard;
  platform::fake::FakeShellFolders ShellFolders;
  SaveFolder Folder{Scratch.Files(), ShellFolders};
  Settings UserSettings;
  LogViewerServices Services{Scratch.Files(), Boxes, Profile, Clipboard, Store, Locator, Folder};
  LogViewer Viewer{Services, UserSettings, "C:\\Kavelin"};
  // Only its address is used, passed as the owner window and compared with the owners the fakes
  // record.
  int Window = 0;

  // Three records, oldest first: a user's block of the parent too, a trust of
  // both files, and an automatic allowance by the parent's rule.
  void WriteThree() {
    Store.WriteLog(Record("C:\\a.exe", "(n/a)", 1, 1, 1));
    Store.WriteLog(Record("C:\\b.exe", "C:\\a.exe", 2, 2, 2));
    Store.WriteLog(Record("C:\\程序\\c.exe", "C:\\Windows\\explorer.exe", 5, 0, 3));
    // The viewer shows only what ReadLog last read, so it follows the writes.
    Viewer.ReadLog();
  }
};

TEST_F(LogViewerTest, EachRecordIsSevenRowsNewestFirst) {
  WriteThree();
  const LogRows& rows = Viewer.Rows();
  // Three records of seven rows each give 21 rows.
  ASSERT_EQ(rows.RowCount(), 21);
  EXPECT_EQ(Viewer.StatusText(), "日志-> 3");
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
  // Row 13 is block 2, place 6, the result of the middle record (mode 2, detail 2).
  EXPECT_EQ(rows.RowText(13), "结果-> 允许  添加到白名单-> 程序和父程序");
  // Row 15 starts block 3, the oldest record, written with second 1.
  EXPECT_EQ(rows.RowText(15), "时间> 2013-01-05 09:03:01");
  EXPECT_EQ(rows.RowText(19), "父程序> (n/a)");
  EXPECT_EQ(rows.RowText(20), "结果-> 阻止  其它-> 结束父程序进程");
  // A row past the end (22 of 21) reads as empty text.
  EXPECT_EQ(rows.RowText(22), "");

  // Icons on rows 2 and 5 of each block only; one text per distinct path.
  for (std::int64_t row = 1; row <= 21; ++row) {
    const auto icon = rows.IconPathOf(row);
    const std::int32_t place = PlaceOfRow(row).Row;
    ASSERT_EQ(icon.has_value(), place == 2 || place == 5) << row;
    if (icon) {
      // The icon's path text is the row's text without its mark, the same path LocateRow hands on.
      EXPECT_EQ(rows.Text(*icon), LocatePathOf(rows.RowText(row))) << row;
    }
  }
  EXPECT_EQ(rows.IconPathOf(16), rows.IconPathOf(12));  // C:\a.exe: the oldest program, the parent of the next
}

TEST_F(LogViewerTest, RowNumbersGiveBlockAndPlace) {
  struct Case {
    std::int64_t Row, Block;
    std::int32_t Place;
  };
  // The block is (row - 1) / 7 + 1 and the place is (row - 1) % 7 + 1. For row 14, 13 / 7 = 1
  // gives block 2 and 13 % 7 = 6 gives place 7.
  for (const Case c : {Case{1, 1, 1}, Case{2, 1, 2}, Case{7, 1, 7}, Case{8, 2, 1}, Case{9, 2, 2}, Case{12, 2, 5},
                       Case{14, 2, 7}, Case{15, 3, 1}}) {
    EXPECT_EQ(PlaceOfRow(c.Row).Block, c.Block) << c.Row;
    EXPECT_EQ(PlaceOfRow(c.Row).Row, c.Place) << c.Row;
  }
}

TEST_F(LogViewerTest, MenuEnablingFollowsRowsAndSelection) {
  // "刷新" and "200%比例显示" always: the display size can be turned back on an empty log.
  const LogMenuEnabling empty{.Refresh = true, .Large = true};
  const LogMenuEnabling noSelection{.Save = true, .Clear = true};
  const LogMenuEnabling copyOnly{.Copy = true, .Save = true, .Clear = true};
  const LogMenuEnabling all{.Locate = true, .Copy = true, .Save = true, .Clear = true};
  // Rows 9, 12, 2 and 19 are program or parent rows (places 2 and 5) and enable Locate. Rows 8, 13
  // and 14 are places 1, 6 and 7 and allow only Copy. Row 22 lies past the 21 rows and counts as
  // no selection.
  struct Case {
    std::int64_t Rows, Selected;
    LogMenuEnabling Expected;
  } cases[] = {
      {0, 0, empty},     {21, 0, noSelection},  // an empty log; a click below the last row
      {21, 9, all},      {21, 12, all},        {21, 2, all},       {21, 19, all},
      {21, 8, copyOnly}, {21, 13, copyOnly},   {21, 14, copyOnly}, {21, 22, noSelection},
  };
  for (const auto& c : cases) EXPECT_EQ(MenuEnablingFor(c.Rows, c.Selected), c.Expected) << c.Selected;
}

TEST_F(LogViewerTest, LocateHandsOnThePathAloneAndCopyTheWholeRow) {
  WriteThree();
  Viewer.LocateRow(12, &Window);  // the parent row of the second block
  Viewer.LocateRow(19, &Window);
  Viewer.LocateRow(0, &Window);  // nothing selected
  // Row 19 is the oldest block's parent row, so "(n/a)" is handed on like any path, and row 0 adds
  // nothing.
  EXPECT_EQ(Locator.Paths, (std::vector<std::string>{"C:\\a.exe", "(n/a)"}));
  EXPECT_EQ(Locator.Owner, &Window);
  // A text with no mark loses only its first character.
  EXPECT_EQ(LocatePathOf("no mark"), "o mark");
  Viewer.CopyRow(6);  // a result row, whole
  Viewer.CopyRow(0);  // nothing selected: the clipboard keeps it
  EXPECT_EQ(Clipboard.Text, "结果-> 允许  自动-> 父程序规则");
  // The ignored CopyRow(0) leaves the put count at one.
  EXPECT_EQ(Clipboard.Puts, 1);
}

TEST_F(LogViewerTest, SavedTextIsEveryRowWithCrLfInTheAnsiCodePage) {
  Store.WriteLog(Record("C:\\a.exe", "(n/a)", 0, 0, 1));
  Store.WriteLog(Record("C:\\程序\\c.exe", "C:\\a.exe", 3, 1, 2));
  Viewer.ReadLog();
  // Two records give 14 rows.
  Viewer.SaveTo(Scratch.PathOf("log.txt"), &Window);
  std::string expected;
  for (std::int64_t row = 1; row <= Viewer.Rows().RowCount(); ++row) {
    // Each row is converted from UTF-8 to the ANSI code page and ended with CR LF, and nothing is
    // written before or after the rows.
    expected += platform::Utf8ToAnsi(Viewer.Rows().RowText(row)) + "\r\n";
  }
  const std::string saved = Scratch.Read("log.txt");
  EXPECT_EQ(saved, expected);
  std::size_t lines = 0;
  for (std::size_t at = saved.find("\r\n"); at != std::string::npos; at = saved.find("\r\n", at + 2)) ++lines;
  // One CR LF per row, the blank last row of each block included.
  EXPECT_EQ(lines, 14u);
  EXPECT_NE(saved.find(platform::Utf8ToAnsi("程序> C:\\程序\\c.exe\r\n")), std::string::npos);
  // A successful save shows no message box.
  EXPECT_TRUE(Boxes.Calls.empty());

  // An empty path is treated as a cancelled dialog and shows no box, as the single call checked
  // below proves.
  Viewer.SaveTo("", &Window);         // cancelled
  if (auto* fake = Scratch.Fake()) {  // the real disk refuses a missing folder by itself
    // The fake refuses writes under the missing folder so that it fails as the real disk would.
    fake->FailWhen = [](platform::fake::FileOperation operation, const std::string& path) {
      return operation == platform::fake::FileOperation::Write && path.find("missing folder") != std::string::npos;
    };
  }
  Viewer.SaveTo(Scratch.PathOf("missing folder\\log.txt"), &Window);
  // Only the failed save produced a box: a warning owned by the window passed in.
  ASSERT_EQ(Boxes.Calls.size(), 1u);
  EXPECT_EQ(Boxes.Calls[0].Text, "无法完成操作");
  EXPECT_EQ(Boxes.Calls[0].Flags, platform::kMbIconWarning);
  EXPECT_EQ(Boxes.Calls[0].Owner, &Window);
}

TEST_F(LogViewerTest, SaveDialogOpensWhereTheLogWasLastSavedElseInTheDocuments) {
  constexpr const char* kDocuments = "C:\\Users\\user\\Documents";
  // With no Documents folder known and no save yet, the empty string leaves the choice to the
  // dialog.
  EXPECT_EQ(Viewer.SaveDialogFolder(), "");  // nothing known: the dialog chooses
  ShellFolders.Folders[kDocumentsFolderId] = kDocuments;
  EXPECT_EQ(Viewer.SaveDialogFolder(), kDocuments);
  WriteThree();
  if (auto* fake = Scratch.Fake()) {
    fake->FailWhen = [](platform::fake::FileOperation operation, const std::string& path) {
      return operation == platform::fake::FileOperation::Write && path.find("missing folder") != std::string::npos;
    };
  }
  Viewer.SaveTo(Scratch.PathOf("missing folder\\log.txt"), &Window);
  EXPECT_EQ(Viewer.SaveDialogFolder(), kDocuments);  // a failed save is no place to return to
  Viewer.SaveTo(Scratch.PathOf("log.txt"), &Window);
  const std::string scratchFolder = FolderOfPath(Scratch.PathOf("log.txt"));
  // After a good save, that file's folder comes before Documents.
  EXPECT_EQ(Viewer.SaveDialogFolder(), scratchFolder);
  // The viewer's window is made anew at each opening; the folder stays for the run.
  const LogViewer reopened{Services, UserSettings, "C:\\Kavelin"};
  // The new viewer shares Services and so the same SaveFolder.
  EXPECT_EQ(reopened.SaveDialogFolder(), scratchFolder);
}

TEST(SaveFolderTest, TheLastFolderSavedToWhileItExistsElseTheDocuments) {
  platform::fake::FakeFileSystem files;
  platform::fake::FakeShellFolders shellFolders;
  shellFolders.Folders[kDocumentsFolderId] = "C:\\Docs";
  SaveFolder folder(files, shellFolders);
  ASSERT_TRUE(files.MakeDirectory("C:\\Logs"));
  // The folder exists, so it is kept as the last one saved to.
  folder.Saved("C:\\Logs\\a.txt");
  EXPECT_EQ(folder.InitialFolder(), "C:\\Logs");
  folder.Saved("b.txt");  // no folder in it: the last one stays
  EXPECT_EQ(folder.InitialFolder(), "C:\\Logs");
  ASSERT_TRUE(files.RemoveEmptyDirectory("C:\\Logs"));
  // Once the folder is removed, InitialFolder falls back to Documents, so the folder's existence
  // is checked at each call.
  EXPECT_EQ(folder.InitialFolder(), "C:\\Docs");

  struct Case {
    const char* Path;
    const char* Folder;
  } cases[] = {
      {"C:\\Logs\\a.txt", "C:\\Logs"},
      {"C:\\a.txt", "C:\\"},  // the root, not the drive's current folder
      {"\\\\server\\share\\a.txt", "\\\\server\\share"},
      {"a.txt", ""},
  };
  // A UNC path yields its share, and a bare file name yields no folder.
  for (const auto& c : cases) EXPECT_EQ(FolderOfPath(c.Path), c.Folder) << c.Path;
}

TEST_F(LogViewerTest, OnlyWholeRecordsAreShown) {
  // With no file there are no rows, and the status shows the empty-log text instead of a count.
  Viewer.ReadLog();  // no Log.dat
  EXPECT_EQ(Viewer.Rows().RowCount(), 0);
  EXPECT_EQ(Viewer.StatusText(), "当前没有日志");
  Store.WriteLog(Record("C:\\a.exe", "(n/a)", 0, 0, 1));
  // WriteLog leaves Log.dat read-only, as the clearing test also checks, so it is made writable
  // before junk is appended.
  Scratch.SetReadOnly("Log.dat", false);
  // Appends 68 bytes that make no whole record.
  Scratch.Write("Log.dat", Scratch.Read("Log.dat") + std::string(68, 'y'));
  Viewer.ReadLog();
  // The partial tail is dropped, leaving one block of seven rows.
  EXPECT_EQ(Viewer.Rows().RowCount(), 7);
  EXPECT_EQ(Viewer.StatusText(), "日志-> 1");
}

TEST_F(LogViewerTest, ClearingAsksFirstAndNoLeavesEverything) {
  WriteThree();
  const std::string before = Scratch.Read("Log.dat");
  // The first confirmation is answered No, the second Yes.
  Boxes.Answers = {platform::kIdNo, platform::kIdYes};
  // No returns false and leaves the rows and the file untouched.
  EXPECT_FALSE(Viewer.ClearLog(&Window));
  EXPECT_EQ(Viewer.Rows().RowCount(), 21);
  EXPECT_EQ(Scratch.Read("Log.dat"), before);
  EXPECT_TRUE(Viewer.ClearLog(&Window));
  EXPECT_EQ(Viewer.Rows().RowCount(), 0);
  // Yes empties the file but keeps it read-only.
  EXPECT_EQ(Scratch.Read("Log.dat"), "");
  EXPECT_TRUE(Scratch.IsReadOnly("Log.dat"));
  // One confirmation box per ClearLog call.
  ASSERT_EQ(Boxes.Calls.size(), 2u);
  EXPECT_EQ(Boxes.Calls[0].Text, "确认清除?");
  EXPECT_EQ(Boxes.Calls[0].Flags, platform::kMbYesNo | platform::kMbIconInformation);
  EXPECT_EQ(Boxes.Calls[0].Owner, &Window);
}

TEST_F(LogViewerTest, LargeShowTogglesSizesAndIsWrittenAtOnce) {
  WriteThree();
  // The small size is in effect before any toggle.
  EXPECT_EQ(Viewer.DisplaySize().IconPixels, 16);
  Viewer.ToggleLargeShow();
  EXPECT_TRUE(UserSettings.LargeShow);
  const LogDisplaySize large = Viewer.DisplaySize();
  EXPECT_EQ(large.IconPixels, 32);
  EXPECT_EQ(large.FontPoints, 12);
  EXPECT_EQ(large.ColumnTwips, 12000);
  // The toggle reads the log again, so the rows stay at 21.
  EXPECT_EQ(Viewer.Rows().RowCount(), 21);  // read again
  ASSERT_EQ(Profile.Writes.size(), 10u);    // the whole section, as at the exit
  EXPECT_EQ(Profile.Writes.back(), "LargeShow=1");
  Viewer.ToggleLargeShow();
  EXPECT_EQ(Profile.Writes.back(), "LargeShow=0");
  // Toggling back restores the 8000-twip column, and each toggle writes the setting at once.
  EXPECT_EQ(Viewer.DisplaySize().ColumnTwips, 8000);
}

TEST(LogListPlaceTest, ListFillsTheClientAreaAboveTheStatusBarUnlessTheWindowIsTooSmall) {
  // The list takes the client width, 12870, and the client height less the status bar, 6390 - 330
  // = 6060.
  EXPECT_EQ(PlaceLogList(13000, 6915, 12870, 6390, 330), (LogListPlace{true, 12870, 6060}));
  // A first argument of 3999, or a second of 2999 below, gives the default hidden place, while
  // 4000 by 3000 shows the list.
  EXPECT_EQ(PlaceLogList(3999, 6915, 3870, 6390, 330), LogListPlace{});
  EXPECT_EQ(PlaceLogList(4000, 2999, 3870, 2475, 330), LogListPlace{});
  EXPECT_EQ(PlaceLogList(4000, 3000, 3870, 300, 330), (LogListPlace{true, 3870, 300}));
}

}  // namespace
}  // namespace kavelin
