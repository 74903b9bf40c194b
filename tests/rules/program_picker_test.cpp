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

// The folder id that the fixture's fake shell folders map to C:\Program Files. Names that start
// with it decode to paths under that folder.
constexpr const char* kProgramFiles = "{6D809377-6AF0-444B-8957-A3773F02200E}";

// Stands in for the picker window. It records what the picker shows and which rows are checked,
// counts unloads, and lets a test run code at the moment the window leaves the screen.
class FakePickerView final : public ProgramPickerView {
 public:
  bool Load() noexcept override { return true; }
  void Show() noexcept override { Visible = true; }
  void Hide() noexcept override {
    Visible = false;
    // WhenGone runs after Visible is cleared, so a callback sees the window already hidden.
    if (WhenGone) WhenGone();
  }
  void Unload() noexcept override {
    Visible = false;
    ++Unloads;
    if (WhenGone) WhenGone();
  }
  void ShowPrograms(const std::vector<std::string>& paths) noexcept override {
    Shown = paths;
    // Each new list starts with every row unchecked, one false per shown path. That is why
    // Add(false) straight after Open stores nothing.
    Marks.assign(paths.size(), false);
  }
  void ShowStatus(const std::string& text) noexcept override { Status = text; }
  // The picker reads checks through CheckMarks and writes them back through SetCheckMarks. A test
  // can therefore set Marks directly between two picker calls, as the ban test does before
  // InvertChecks.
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

// The disk holds programs on C:, F: and E:, a batch file, and a folder named dir.exe. E: is
// removable and G: is a CD-ROM. F: is not in the drive table, yet its program is listed as a hard
// disk's.
struct RecentProgramsTest : ::testing::Test {
  RecentProgramsTest() {
    Files.PutFile("C:\\Tools\\a.exe", "a");
    Files.PutFile("C:\\Tools\\UP.EXE", "up");
    Files.PutFile("C:\\Tools\\run.bat", "bat");
    Files.PutFile("C:\\Program Files\\App\\app.exe", "app");
    Files.PutFile("F:\\Games\\game.exe", "game");
    Files.PutFile("E:\\Setup\\setup.exe", "setup");
    (void)Files.MakeDirectory("C:\\Tools\\dir.exe");
    Folders.Folders[kProgramFiles] = "C:\\Program Files";
    Folders.Drives['E'] = DriveKind::Removable;
    Folders.Drives['G'] = DriveKind::CdRom;
  }
  // Writes a value whose name is the shell's rotated form of plain.
  void Record(const char* key, const std::string& plain) {
    std::unique_ptr<platform::RegistryKey> opened;
    ASSERT_EQ(Registry.CreateKey(RegistryRoot::CurrentUser, key, opened), platform::kRegistrySuccess);
    ASSERT_EQ(opened->SetString(Rot13(plain), ""), platform::kRegistrySuccess);
  }

  platform::fake::FakeFileSystem Files;
  platform::fake::FakeRegistry Registry;
  platform::fake::FakeShellFolders Folders;
};

TEST_F(RecentProgramsTest, NamesDecodeToPaths) {
  // Letters move 13 places and keep their case, as with 'a' to 'n' and 'N' to 'A'. Digits,
  // punctuation and non-ASCII characters pass unchanged.
  EXPECT_EQ(Rot13("aN-z.M9中"), "nA-m.Z9中");
  // Each name is given in its stored, rotated form, paired with the path it must decode to. A
  // leading folder id is replaced by the folder the shell folders map it to. An id they do not map
  // stays as written.
  struct {
    const char* Name;  // as stored in the registry
    const char* Path;
  } cases[] = {
      {"NOP:P:\\Gbbyf\\n.rkr", "C:\\Tools\\a.exe"},  // the early prefix is dropped
      {"HRZR_EHACNGU:P:\\Gbbyf\\n.rkr", "C:\\Tools\\a.exe"},
      {"P:\\Gbbyf\\n.rkr", "C:\\Tools\\a.exe"},  // a drive letter is no prefix
      {"{6Q809377-6NS0-444O-8957-N3773S02200R}\\Ncc\\ncc.rkr", "C:\\Program Files\\App\\app.exe"},
      {"{00000000-0000-0000-0000-000000000000}\\k.rkr", "{00000000-0000-0000-0000-000000000000}\\x.exe"},
  };
  for (const auto& c : cases) EXPECT_EQ(DecodeUserAssistName(c.Name, Folders), c.Path) << c.Name;

  // Only .exe, .com and .scr count as programs, in any case. Batch files and .pif do not. A UNC
  // path, a bare extension and the drive-relative C:a.exe are refused even with a program
  // extension.
  struct {
    const char* Text;
    bool Program;
  } paths[] = {{"C:\\a.exe", true},  {"C:\\A.EXE", true},  {"c:\\a.Com", true},  {"C:\\a.scr", true},
               {"C:\\a.bat", false}, {"C:\\a.cmd", false}, {"C:\\a.pif", false}, {"\\\\srv\\a.exe", false},
               {".exe", false},      {"C:a.exe", false}};
  for (const auto& p : paths) EXPECT_EQ(IsProgramPath(p.Text), p.Program) << p.Text;
}

// The missing gone.exe, the folder dir.exe, the batch file and the two entries that are not paths
// are all dropped. So is E:'s program, because E: is removable. C:\TOOLS\A.EXE matches the early
// key's a.exe without regard to case and is listed once, in the early key's spelling.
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

  std::vector<std::string> listed = EnumRecentPrograms(Registry, Files, Folders);
  // Sorted so that the comparison does not depend on the order in which the keys and values are
  // enumerated.
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, (std::vector<std::string>{"C:\\Program Files\\App\\app.exe", "C:\\Tools\\UP.EXE",
                                              "C:\\Tools\\a.exe", "F:\\Games\\game.exe"}));
  // A registry with neither key gives an empty list rather than a failure.
  platform::fake::FakeRegistry none;
  EXPECT_TRUE(EnumRecentPrograms(none, Files, Folders).empty());
}

// Three recent programs are recorded, and C:\Kavelin is made so that Trust.dat can be written
// there. RowCount lets the fake view answer row counts from the manager's real lists.
struct ProgramPickerTest : RecentProgramsTest {
  ProgramPickerTest() {
    View.RowCount = [this](int list) { return static_cast<int>(Manager.List(list).size()); };
    for (const char* path : {"C:\\Tools\\a.exe", "C:\\Tools\\UP.EXE", "F:\\Games\\game.exe"}) {
      Record(kUserAssistProgramsKey, path);
    }
    (void)Files.MakeDirectory("C:\\Kavelin");
  }
  [[nodiscard]] std::vector<RuleRecord> Stored() const {
    return test::RuleRecordsIn(Files.Contents("C:\\Kavelin\\Trust.dat"));
  }
  RuleStore Store{Files, "C:\\Kavelin\\Trust.dat"};
  platform::fake::FakeMessageBoxes Boxes;
  platform::fake::FakeClipboard Clipboard;
  test::FakeRuleManagerView View;
  // Members are built in declaration order. Store must exist before Manager and Picker take it.
  // Both write the same Trust.dat, and the picker updates the manager's lists.
  RuleManager Manager{{Files, Store, Boxes, Clipboard}, View};
  FakePickerView PickerView;
  ProgramPicker Picker{{Registry, Files, Folders, Store, Boxes}, Manager, PickerView};
};

// The manager has already stored a.exe and game.exe. Only UP.EXE is new, so Add(true) appends one
// record and gives a single warning for the two duplicates, owned by the manager's window.
TEST_F(ProgramPickerTest, AddAllStoresTheNewOnesAndReportsDuplicatesOnceWithTheManagerEnabled) {
  Manager.Open();
  for (const char* path : {"C:\\Tools\\a.exe", "F:\\Games\\game.exe"}) {
    View.Files = {path};
    Manager.AddFromFile();
  }
  Picker.Open();
  EXPECT_EQ(PickerView.Shown.size(), 3u);
  EXPECT_EQ(PickerView.Status, "程序-> 3");
  // Opening the picker disables the manager once. The fake view logs every enable call in order.
  EXPECT_EQ(View.Enabled, std::vector<bool>{false});

  // The manager is enabled before the picker leaves the screen, so that the
  // system activates it in the picker's place rather than another window.
  std::vector<bool> enabledWhenGone;
  PickerView.WhenGone = [&] {
    // Both Hide and Unload can fire WhenGone. Keeping the first capture gives the manager's state
    // when the picker first leaves.
    if (enabledWhenGone.empty()) enabledWhenGone = View.Enabled;
  };
  Picker.Add(true);
  EXPECT_EQ(enabledWhenGone, (std::vector<bool>{false, true}));
  EXPECT_FALSE(Picker.Loaded());
  EXPECT_EQ(PickerView.Unloads, 1);
  EXPECT_EQ(View.Enabled.back(), true);
  EXPECT_EQ(View.Repaints, 1);
  ASSERT_EQ(Boxes.Calls.size(), 1u);
  EXPECT_EQ(Boxes.Calls[0].Text, "已完成，部分重复");
  EXPECT_EQ(Boxes.Calls[0].Flags, platform::kMbIconWarning);
  EXPECT_EQ(Boxes.Calls[0].Owner, Manager.Window());
  ASSERT_EQ(Stored().size(), 3u);
  // The new rule follows the manager's two records, so it is the third record in the file.
  EXPECT_EQ(Stored()[2].Path.Read(), "C:\\Tools\\UP.EXE");
  EXPECT_EQ(Manager.List(0).size(), 3u);
  // The lists show the newest first, so record 3 heads the program list under key_3.
  EXPECT_EQ(Manager.List(0)[0].Key(), "key_3");
}

TEST_F(ProgramPickerTest, ClosingThePickerEnablesTheManagerWhileThePickerIsStillThere) {
  Manager.Open();
  Picker.Open();
  Picker.Closing();  // the close box: the window is destroyed after this
  EXPECT_EQ(View.Enabled, (std::vector<bool>{false, true}));
  Picker.Closed();
  EXPECT_FALSE(Picker.Loaded());
  const std::size_t calls = View.Enabled.size();
  // After Closed nothing is loaded, and a second Closing makes no enable call.
  Picker.Closing();  // nothing loaded: the manager is left as it is
  EXPECT_EQ(View.Enabled.size(), calls);
}

// On the banned tab, checked programs become kind 2 rules with ban markers. A program whose marker
// cannot be placed is left out and reported once.
TEST_F(ProgramPickerTest, CheckedProgramsBecomeBansOnTheBannedTabAndNoneCheckedAddsNothing) {
  Manager.Open();
  Manager.ClickTab(2);
  Picker.Open();
  Picker.Add(false);  // nothing checked
  EXPECT_TRUE(Stored().empty());
  EXPECT_TRUE(Boxes.Calls.empty());
  EXPECT_FALSE(Picker.Loaded());

  Picker.Open();
  Picker.CheckAll();
  Picker.InvertChecks();
  Picker.InvertChecks();  // twice: all checked again
  EXPECT_EQ(PickerView.Marks, (std::vector<bool>{true, true, true}));
  PickerView.Marks = {false, true, false};
  Picker.InvertChecks();
  EXPECT_EQ(PickerView.Marks, (std::vector<bool>{true, false, true}));
  // A file at the marker's name blocks the folder marker, so the third checked path cannot be
  // banned.
  Files.PutFile(BanMarkerPath(PickerView.Shown[2]), "a real manifest");  // its ban cannot be placed
  Picker.Add(false);
  const auto stored = Stored();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].Kind, 2);
  // Nothing is hashed for a ban: its hash field is 32 zero bytes.
  EXPECT_EQ(stored[0].Hash.Raw(), std::string(32, '\0'));
  EXPECT_TRUE(FolderExists(Files, BanMarkerPath(stored[0].Path.Read())));
  EXPECT_EQ(Manager.List(2).size(), 1u);
  ASSERT_EQ(Boxes.Calls.size(), 1u);
  EXPECT_EQ(Boxes.Calls[0].Text, "封禁失败");
}

}  // namespace
}  // namespace kavelin
