// The recent-programs picker: what the shell's UserAssist names decode to,
// which of them are listed, and how the listed programs become rules.
#include "rules/program_picker.h"

#include <gtest/gtest.h>

#include <functional>

#include "common/file_exists.h"
#include "platform/fake/fake_clipboard.h"
#include "platform/fake/fake_file_system.h"
#include "platform/fake/fake_message_boxes.h"
#include "platform/fake/fake_registry.h"
#include "platform/fake/fake_shell_folders.h"
#include "rules/ban_marker.h"
#include "rules/recent_programs.h"
#include "support/record_files.h"
#include "fake_rule_manager_view.h"

namespace kavelin {
namespace {

using platform::DriveKind;
using platform::RegistryRoot;

constexpr const char* kProgramFiles = "{6D809377-6AF0-444B-8957-A3773F02200E}";

class FakePickerView final : public ProgramPickerView {
 public:
  bool Load() noexcept override { return true; }
  void Show() noexcept override { Visible = true; }
  void Hide() noexcept override {
    Visible = false;
    if (WhenGone) WhenGone();
  }
  void Unload() noexcept override {
    Visible = false;
    ++Unloads;
    if (WhenGone) WhenGone();
  }
  void ShowPrograms(const std::vector<std::string>& paths) noexcept override {
    Shown = paths;
    Marks.assign(paths.size(), false);
  }
  void ShowStatus(const std::string& text) noexcept override { Status = text; }
  std::vector<bool> CheckMarks() const override { return Marks; }
  void SetCheckMarks(const std::vector<bool>& marks) noexcept override { Marks = marks; }
  void SetBusy(bool) noexcept override {}

  // Runs when the window hides or goes: the system then activates another window.
  std::function<void()> WhenGone;
  bool Visible = false;
  int Unloads = 0;
  std::vector<std::string> Shown;
  std::vector<bool> Marks;
  std::string Status;
};

struct RecentProgramsTest : ::testing::Test {
  RecentProgramsTest() {
    files.PutFile("C:\\Tools\\a.exe", "a");
    files.PutFile("C:\\Tools\\UP.EXE", "up");
    files.PutFile("C:\\Tools\\run.bat", "bat");
    files.PutFile("C:\\Program Files\\App\\app.exe", "app");
    files.PutFile("F:\\Games\\game.exe", "game");
    files.PutFile("E:\\Setup\\setup.exe", "setup");
    (void)files.MakeDirectory("C:\\Tools\\dir.exe");
    folders.Folders[kProgramFiles] = "C:\\Program Files";
    folders.Drives['E'] = DriveKind::Removable;
    folders.Drives['G'] = DriveKind::CdRom;
  }
  // Writes a value whose name is the shell's rotated form of plain.
  void Record(const char* key, const std::string& plain) {
    std::unique_ptr<platform::RegistryKey> opened;
    ASSERT_EQ(registry.CreateKey(RegistryRoot::CurrentUser, key, opened), platform::kRegistrySuccess);
    ASSERT_EQ(opened->SetString(Rot13(plain), ""), platform::kRegistrySuccess);
  }

  platform::fake::FakeFileSystem files;
  platform::fake::FakeRegistry registry;
  platform::fake::FakeShellFolders folders;
};

TEST_F(RecentProgramsTest, NamesDecodeToPaths) {
  EXPECT_EQ(Rot13("aN-z.M9中"), "nA-m.Z9中");
  struct {
    const char* name;  // as stored in the registry
    const char* path;
  } cases[] = {
      {"NOP:P:\\Gbbyf\\n.rkr", "C:\\Tools\\a.exe"},  // the early prefix is dropped
      {"HRZR_EHACNGU:P:\\Gbbyf\\n.rkr", "C:\\Tools\\a.exe"},
      {"P:\\Gbbyf\\n.rkr", "C:\\Tools\\a.exe"},  // a drive letter is no prefix
      {"{6Q809377-6NS0-444O-8957-N3773S02200R}\\Ncc\\ncc.rkr", "C:\\Program Files\\App\\app.exe"},
      {"{00000000-0000-0000-0000-000000000000}\\k.rkr", "{00000000-0000-0000-0000-000000000000}\\x.exe"},
  };
  for (const auto& c : cases) EXPECT_EQ(DecodeUserAssistName(c.name, folders), c.path) << c.name;

  struct {
    const char* text;
    bool program;
  } paths[] = {{"C:\\a.exe", true},  {"C:\\A.EXE", true},  {"c:\\a.Com", true},  {"C:\\a.scr", true},
               {"C:\\a.bat", false}, {"C:\\a.cmd", false}, {"C:\\a.pif", false}, {"\\\\srv\\a.exe", false},
               {".exe", false},      {"C:a.exe", false}};
  for (const auto& p : paths) EXPECT_EQ(IsProgramPath(p.text), p.program) << p.text;
}

TEST_F(RecentProgramsTest, BothKeysAreReadAndOnlyExistingProgramsOnFixedDrivesAreListedOnce) {
  Record(kUserAssistEarlyKey, "UEME_RUNPATH:C:\\Tools\\a.exe");
  Record(kUserAssistEarlyKey, "UEME_RUNPATH:C:\\Tools\\run.bat");
  Record(kUserAssistEarlyKey, "UEME_RUNPATH:C:\\Tools\\gone.exe");
  Record(kUserAssistEarlyKey, "UEME_RUNPATH:C:\\Tools\\dir.exe");
  Record(kUserAssistEarlyKey, "UEME_CTLSESSION");
  Record(kUserAssistProgramsKey, "C:\\TOOLS\\A.EXE");  // listed already
  Record(kUserAssistProgramsKey, "C:\\Tools\\UP.EXE");
  Record(kUserAssistProgramsKey, std::string(kProgramFiles) + "\\App\\app.exe");
  Record(kUserAssistProgramsKey, "F:\\Games\\game.exe");   // a hard disk like any other
  Record(kUserAssistProgramsKey, "E:\\Setup\\setup.exe");  // removable
  Record(kUserAssistProgramsKey, "Microsoft.Windows.Explorer");
  // A long name with long data would have ended the enumeration of old.
  Record(kUserAssistProgramsKey, "C:\\" + std::string(300, 'x') + ".exe");

  std::vector<std::string> listed = EnumRecentPrograms(registry, files, folders);
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, (std::vector<std::string>{"C:\\Program Files\\App\\app.exe", "C:\\Tools\\UP.EXE",
                                              "C:\\Tools\\a.exe", "F:\\Games\\game.exe"}));
  platform::fake::FakeRegistry none;
  EXPECT_TRUE(EnumRecentPrograms(none, files, folders).empty());
}

struct ProgramPickerTest : RecentProgramsTest {
  ProgramPickerTest() {
    view.RowCount = [this](int list) { return static_cast<int>(manager.List(list).size()); };
    for (const char* path : {"C:\\Tools\\a.exe", "C:\\Tools\\UP.EXE", "F:\\Games\\game.exe"}) {
      Record(kUserAssistProgramsKey, path);
    }
    (void)files.MakeDirectory("C:\\Kavelin");
  }
  [[nodiscard]] std::vector<RuleRecord> Stored() const {
    return test::RuleRecordsIn(files.Contents("C:\\Kavelin\\Trust.dat"));
  }
  RuleStore store{files, "C:\\Kavelin\\Trust.dat"};
  platform::fake::FakeMessageBoxes boxes;
  platform::fake::FakeClipboard clipboard;
  test::FakeRuleManagerView view;
  RuleManager manager{{files, store, boxes, clipboard}, view};
  FakePickerView pickerView;
  ProgramPicker picker{{registry, files, folders, store, boxes}, manager, pickerView};
};

TEST_F(ProgramPickerTest, AddAllStoresTheNewOnesAndReportsDuplicatesOnceWithTheManagerEnabled) {
  manager.Open();
  for (const char* path : {"C:\\Tools\\a.exe", "F:\\Games\\game.exe"}) {
    view.Files = {path};
    manager.AddFromFile();
  }
  picker.Open();
  EXPECT_EQ(pickerView.Shown.size(), 3u);
  EXPECT_EQ(pickerView.Status, "程序-> 3");
  EXPECT_EQ(view.Enabled, std::vector<bool>{false});

  // The manager is enabled before the picker leaves the screen, so that the
  // system activates it in the picker's place rather than another window.
  std::vector<bool> enabledWhenGone;
  pickerView.WhenGone = [&] {
    if (enabledWhenGone.empty()) enabledWhenGone = view.Enabled;
  };
  picker.Add(true);
  EXPECT_EQ(enabledWhenGone, (std::vector<bool>{false, true}));
  EXPECT_FALSE(picker.Loaded());
  EXPECT_EQ(pickerView.Unloads, 1);
  EXPECT_EQ(view.Enabled.back(), true);
  EXPECT_EQ(view.Repaints, 1);
  ASSERT_EQ(boxes.Calls.size(), 1u);
  EXPECT_EQ(boxes.Calls[0].Text, "已完成，部分重复");
  EXPECT_EQ(boxes.Calls[0].Flags, platform::kMbIconWarning);
  EXPECT_EQ(boxes.Calls[0].Owner, manager.Window());
  ASSERT_EQ(Stored().size(), 3u);
  EXPECT_EQ(Stored()[2].Path.Read(), "C:\\Tools\\UP.EXE");
  EXPECT_EQ(manager.List(0).size(), 3u);
  EXPECT_EQ(manager.List(0)[0].Key(), "key_3");
}

TEST_F(ProgramPickerTest, ClosingThePickerEnablesTheManagerWhileThePickerIsStillThere) {
  manager.Open();
  picker.Open();
  picker.Closing();  // the close box: the window is destroyed after this
  EXPECT_EQ(view.Enabled, (std::vector<bool>{false, true}));
  picker.Closed();
  EXPECT_FALSE(picker.Loaded());
  const std::size_t calls = view.Enabled.size();
  picker.Closing();  // nothing loaded: the manager is left as it is
  EXPECT_EQ(view.Enabled.size(), calls);
}

TEST_F(ProgramPickerTest, CheckedProgramsBecomeBansOnTheBannedTabAndNoneCheckedAddsNothing) {
  manager.Open();
  manager.ClickTab(2);
  picker.Open();
  picker.Add(false);  // nothing checked
  EXPECT_TRUE(Stored().empty());
  EXPECT_TRUE(boxes.Calls.empty());
  EXPECT_FALSE(picker.Loaded());

  picker.Open();
  picker.CheckAll();
  picker.InvertChecks();
  picker.InvertChecks();  // twice: all checked again
  EXPECT_EQ(pickerView.Marks, (std::vector<bool>{true, true, true}));
  pickerView.Marks = {false, true, false};
  picker.InvertChecks();
  EXPECT_EQ(pickerView.Marks, (std::vector<bool>{true, false, true}));
  files.PutFile(BanMarkerPath(pickerView.Shown[2]), "a real manifest");  // its ban cannot be placed
  picker.Add(false);
  const auto stored = Stored();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].Kind, 2);
  EXPECT_EQ(stored[0].Hash.Raw(), std::string(32, '\0'));
  EXPECT_TRUE(FolderExists(files, BanMarkerPath(stored[0].Path.Read())));
  EXPECT_EQ(manager.List(2).size(), 1u);
  ASSERT_EQ(boxes.Calls.size(), 1u);
  EXPECT_EQ(boxes.Calls[0].Text, "封禁失败");
}

}  // namespace
}  // namespace kavelin
