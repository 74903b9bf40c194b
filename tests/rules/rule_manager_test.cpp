// The rule manager's lists mirror Trust.dat: newest first, each item keyed by
// its record number, renumbered across all three lists after every delete.
#include "rules/rule_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "common/file_exists.h"
#include "platform/fake/fake_clipboard.h"
#include "platform/fake/fake_message_boxes.h"
#include "rules/ban_marker.h"
#include "rules/rule_messages.h"
#include "support/record_files.h"
#include "support/scratch_files.h"
#include "fake_rule_manager_view.h"

namespace kavelin {
namespace {

using platform::fake::FileOperation;

// "p" and the number.
std::string ProgramName(int number) {
  std::string name = "p";
  name += std::to_string(number);
  return name;
}

// Unlike the .reg test's helper, this one always assigns the hash, empty by default. The kind is
// the raw number that ListOfKind maps to a list.
RuleRecord Rule(const std::string& path, std::int32_t kind, const std::string& hash = {}) {
  RuleRecord rule;
  rule.Path.Assign(path);
  rule.Hash.Assign(hash);
  rule.Kind = kind;
  return rule;
}

class RuleManagerTest : public ::testing::Test {
 protected:
  // The fake view answers row queries from the manager's current lists, so selections are checked
  // against real sizes.
  RuleManagerTest() {
    view_.RowCount = [this](int list) { return static_cast<int>(manager_.List(list).size()); };
  }

  // Records are written back to back in vector order. The nth rule becomes record n, counted from
  // 1, which is the number a key carries.
  void WriteTrust(const std::vector<RuleRecord>& rules) {
    std::string bytes;
    for (const auto& rule : rules) {
      const RuleRecordBytes record = EncodeRuleRecord(rule);
      bytes.append(reinterpret_cast<const char*>(record.data()), record.size());
    }
    scratch_.Write("Trust.dat", bytes);
  }
  [[nodiscard]] std::vector<RuleRecord> Stored() { return test::RuleRecordsIn(scratch_.Read("Trust.dat")); }
  [[nodiscard]] std::vector<std::string> Keys(int list) const {
    std::vector<std::string> keys;
    for (const auto& item : manager_.List(list)) keys.push_back(item.Key());
    return keys;
  }
  // This replaces the whole selection of one list. Rows are positions in the displayed list, which
  // is newest first, not record numbers.
  void Select(int list, std::initializer_list<int> rows) { view_.Selection[static_cast<std::size_t>(list)] = rows; }

  // Keys of all lists are exactly 1..N, each the record of its own rule.
  void ExpectListsMirrorTheFile() {
    const auto records = Stored();
    std::set<std::int32_t> seen;
    for (int list = 0; list < kRuleListCount; ++list) {
      for (const auto& item : manager_.List(list)) {
        ASSERT_GE(item.Record, 1);
        ASSERT_LE(static_cast<std::size_t>(item.Record), records.size());
        EXPECT_TRUE(seen.insert(item.Record).second) << item.Key();
        const RuleRecord& record = records[static_cast<std::size_t>(item.Record - 1)];
        EXPECT_EQ(item.Path, record.Path.Read()) << item.Key();
        EXPECT_EQ(ListOfKind(record.Kind), list) << item.Key();
      }
    }
    EXPECT_EQ(seen.size(), records.size());
    EXPECT_EQ(manager_.RuleKeyCounter(), static_cast<std::int32_t>(records.size()));
  }

  test::ScratchFiles scratch_;
  RuleStore store_{scratch_.Files(), scratch_.PathOf("Trust.dat")};
  platform::fake::FakeMessageBoxes boxes_;
  platform::fake::FakeClipboard clipboard_;
  test::FakeRuleManagerView view_;
  SignerBook signers_{scratch_.Files(), scratch_.PathOf("Signers.dat")};
  RuleManager manager_{{scratch_.Files(), store_, boxes_, clipboard_, &signers_}, view_};
};

// Digits after "key_" give the record, and text after the digits is ignored, so key_12_ gives 12.
// A missing number, a non-digit, a sign or a value too large gives 0.
TEST(RuleKeyTest, KeysAndTheirNumbers) {
  EXPECT_EQ(RuleItemKey(12), "key_12");
  struct {
    const char* Key;
    std::int32_t Value;
  } cases[] = {{"key_12", 12}, {"key_12_", 12}, {"del", 0},    {"", 0},
               {"key_", 0},    {"key_x1", 0},   {"key_-3", 0}, {"key_99999999999", 0}};
  for (const auto& c : cases) EXPECT_EQ(RecordOfKey(c.Key), c.Value) << c.Key;
}

// The signer is kept per hash, so both rules for hash a show it. Deleting the program rule (row 1
// of list 0 is record 1) keeps it because the parent rule still has the hash. Deleting that parent
// rule drops it.
TEST_F(RuleManagerTest, ListsShowTheSignerWhereKnownAndItGoesWithTheLastRuleForItsFile) {
  const std::string a(32, 'A');
  const std::string b(32, 'B');
  WriteTrust({Rule("C:\\one.exe", 0, a), Rule("C:\\one.exe", 1, a), Rule("C:\\two.exe", 0, b)});
  ASSERT_TRUE(signers_.Put(a, {"Contoso Ltd", ""}));
  manager_.Open();
  ASSERT_EQ(manager_.List(0).size(), 2u);
  EXPECT_EQ(manager_.List(0)[1].Signer, "Contoso Ltd");
  EXPECT_EQ(manager_.List(1)[0].Signer, "Contoso Ltd");
  EXPECT_EQ(manager_.List(0)[0].Signer, "");  // none kept for b

  Select(0, {1});
  boxes_.Answers = {platform::kIdYes};
  manager_.DeleteSelected();
  EXPECT_NE(signers_.SignerOf(a), std::nullopt) << "the parent rule still has the file";
  manager_.ClickTab(1);
  Select(1, {0});
  boxes_.Answers = {platform::kIdYes};
  manager_.DeleteSelected();
  EXPECT_EQ(signers_.SignerOf(a), std::nullopt);
}

// Open always starts on tab 0, whatever tab was clicked before. The status counts the rules of the
// tab shown: list 0 has two.
TEST_F(RuleManagerTest, LoadShowsEachListNewestFirstAndCountsTheTabShown) {
  WriteTrust({Rule("C:\\one.exe", 0, std::string(32, 'a')), Rule("C:\\two.exe", 2),
              Rule("C:\\three.exe", 0, std::string(32, 'c'))});
  manager_.ClickTab(2);  // a tab left from an earlier opening
  manager_.Open();
  EXPECT_TRUE(manager_.RuleManagerOpen());
  EXPECT_EQ(Keys(0), (std::vector<std::string>{"key_3", "key_1"}));
  EXPECT_EQ(manager_.List(0)[0].Path, "C:\\three.exe");
  EXPECT_EQ(manager_.List(0)[0].Hash, std::string(32, 'c'));
  EXPECT_EQ(Keys(2), std::vector<std::string>{"key_2"});
  EXPECT_EQ(manager_.List(2)[0].Hash, "");
  EXPECT_TRUE(manager_.List(1).empty());
  EXPECT_EQ(manager_.RuleManagerTab(), 0);
  EXPECT_EQ(view_.Tab, 0);
  EXPECT_EQ(view_.Front, 0);
  EXPECT_EQ(view_.Status, "规则数-> 2");
  // Opening again only brings the window forward.
  manager_.Open();
  // The second Open shows the window again without loading it again.
  EXPECT_EQ(view_.Loads, 1);
  EXPECT_EQ(view_.Shows, 2);

  manager_.Unloaded();
  EXPECT_FALSE(manager_.RuleManagerOpen());
  // A store whose file is missing opens with no rules, and opening it does not create the file.
  RuleStore missing(scratch_.Files(), scratch_.PathOf("None.dat"));
  RuleManager empty({scratch_.Files(), missing, boxes_, clipboard_}, view_);
  empty.Open();
  EXPECT_EQ(empty.RuleKeyCounter(), 0);
  EXPECT_EQ(view_.Status, "规则数-> 0");
  EXPECT_FALSE(FileExists(scratch_.Files(), scratch_.PathOf("None.dat")));
}

// Each deletion renumbers the records. After the first, p2..p9 are records 1..8, and list 2 shows
// p9, p6, p3, so row 0 is p9. Next, list 1 shows p8, p5, p2, so row 1 is p5. Last, list 0 holds p7
// and p4, and both go.
TEST_F(RuleManagerTest, EveryDeleteKeepsTheKeysEqualToTheRecordNumbers) {
  // Records 1..9: kinds 0 1 2 0 1 2 0 1 2. Lists show them newest first:
  // list 0 rows: records 7 4 1; list 1: 8 5 2; list 2: 9 6 3.
  struct Deletion {
    const char* Name;
    int Tab;
    std::initializer_list<int> Rows;
    std::vector<std::string> Paths;  // in the file afterwards
  } deletions[] = {
      {"the first record", 0, {2}, {"p2", "p3", "p4", "p5", "p6", "p7", "p8", "p9"}},
      {"the last record", 2, {0}, {"p2", "p3", "p4", "p5", "p6", "p7", "p8"}},
      {"a middle one", 1, {1}, {"p2", "p3", "p4", "p6", "p7", "p8"}},
      {"several at once", 0, {0, 1}, {"p2", "p3", "p6", "p8"}},
  };
  std::vector<RuleRecord> rules;
  for (int i = 1; i <= 9; ++i) rules.push_back(Rule(ProgramName(i), (i - 1) % 3, std::string(32, 'h')));
  WriteTrust(rules);
  manager_.Open();
  for (const auto& d : deletions) {
    SCOPED_TRACE(d.Name);
    manager_.ClickTab(d.Tab);
    Select(ListOfKind(d.Tab), d.Rows);
    boxes_.Answers = {platform::kIdYes};
    manager_.DeleteSelected();
    std::vector<std::string> paths;
    for (const auto& record : Stored()) paths.push_back(record.Path.Read());
    EXPECT_EQ(paths, d.Paths);
    ExpectListsMirrorTheFile();
    EXPECT_TRUE(view_.SelectedRows(ListOfKind(d.Tab)).empty());
  }
  // Each deletion sets the view busy and then clears it, once per call, so four deletions give
  // four pairs.
  EXPECT_EQ(view_.BusyCalls, (std::vector<bool>{true, false, true, false, true, false, true, false}));
  // The program list is empty by now, and tab 0 is shown, so the status reads 0.
  EXPECT_EQ(view_.Status, "规则数-> 0");  // the program list is empty now
}

TEST_F(RuleManagerTest, AFailedDeleteInTheMiddleOfSeveralKeepsThatRuleAndTheRestStillGo) {
  // Only the fake file system can be made to fail an operation.
  if (scratch_.Fake() == nullptr) GTEST_SKIP() << "failures are made on the fake";
  std::vector<RuleRecord> rules;
  for (int i = 1; i <= 6; ++i) rules.push_back(Rule(ProgramName(i), 0, std::string(32, 'h')));
  WriteTrust(rules);
  manager_.Open();
  // Rows 1, 3, 5 are records 5, 3, 1; they go bottom up: 1, then 3 (which
  // fails: its cut is refused), then 5.
  int resizes = 0;
  // Only Resize calls advance the counter, so other file operations cannot shift which cut fails.
  // The second cut, record 3's, is refused while the first and third go through.
  scratch_.Fake()->FailWhen = [&](FileOperation op, const std::string&) {
    return op == FileOperation::Resize && ++resizes == 2;
  };
  Select(0, {1, 3, 5});
  boxes_.Answers = {platform::kIdYes};
  manager_.DeleteSelected();
  std::vector<std::string> paths;
  for (const auto& record : Stored()) paths.push_back(record.Path.Read());
  EXPECT_EQ(paths, (std::vector<std::string>{"p2", "p3", "p4", "p6"}));
  ExpectListsMirrorTheFile();
}

// With nothing selected, a warning appears and nothing is asked. With a row selected, a yes/no box
// owned by the manager's window appears, and No leaves the file untouched.
TEST_F(RuleManagerTest, DeleteAsksFirstAndSaysWhenNothingIsSelected) {
  WriteTrust({Rule("p1", 0, std::string(32, 'h'))});
  manager_.Open();
  manager_.DeleteSelected();
  ASSERT_EQ(boxes_.Calls.size(), 1u);
  EXPECT_EQ(boxes_.Calls[0].Text, "没有选择");
  EXPECT_EQ(boxes_.Calls[0].Flags, platform::kMbIconWarning);
  Select(0, {0});
  boxes_.Answers = {platform::kIdNo};
  manager_.DeleteSelected();
  ASSERT_EQ(boxes_.Calls.size(), 2u);
  EXPECT_EQ(boxes_.Calls[1].Text, "确认删除?");
  EXPECT_EQ(boxes_.Calls[1].Flags, platform::kMbIconInformation | platform::kMbYesNo);
  EXPECT_EQ(boxes_.Calls[1].Owner, view_.Window());
  EXPECT_EQ(Stored().size(), 1u);
}

// A ban's marker is lifted only together with its record. When the record cannot be cut, the
// marker stays and the ban holds.
TEST_F(RuleManagerTest, DeletingABanLiftsItsMarkerUnlessTheRecordStays) {
  const std::string app = scratch_.PathOf("app.exe");
  const std::string tool = scratch_.PathOf("tool.exe");
  WriteTrust({Rule(app, 2), Rule(tool, 2)});
  ASSERT_TRUE(SetBanMarker(scratch_.Files(), app, BanMarkerAction::Place));
  ASSERT_TRUE(SetBanMarker(scratch_.Files(), tool, BanMarkerAction::Place));
  manager_.Open();
  manager_.ClickTab(2);
  if (scratch_.Fake() != nullptr) {
    // The record of tool.exe (row 0) cannot be deleted: it stays listed and banned.
    scratch_.Fake()->FailWhen = [](FileOperation op, const std::string&) { return op == FileOperation::Resize; };
    Select(2, {0});
    boxes_.Answers = {platform::kIdYes};
    manager_.DeleteSelected();
    EXPECT_EQ(Stored().size(), 2u);
    EXPECT_TRUE(FolderExists(scratch_.Files(), BanMarkerPath(tool)));
    scratch_.Fake()->FailWhen = nullptr;
  }
  Select(2, {0, 1});
  boxes_.Answers = {platform::kIdYes};
  manager_.DeleteSelected();
  EXPECT_TRUE(Stored().empty());
  EXPECT_FALSE(FolderExists(scratch_.Files(), BanMarkerPath(tool)));
  EXPECT_FALSE(FolderExists(scratch_.Files(), BanMarkerPath(app)));
}

// A line is the path padded with spaces to 50 bytes, then the hash and CRLF. Padding counts bytes
// in the ANSI code page: 8 + 42 and 13 + 37 both make 50. A path of 50 bytes or more still gets
// two spaces.
TEST_F(RuleManagerTest, CopyLinesUpTheHashesAtByteFifty) {
  const std::string hash(32, 'f');
  const std::string fifty = "C:\\" + std::string(43, 'x') + ".exe";  // 50 bytes
  const std::string chinese = "C:\\程序\\a.exe";                     // 13 bytes in the ANSI code page
  ASSERT_EQ(fifty.size(), 50u);
  struct {
    std::string Path;
    std::size_t Spaces;
  } cases[] = {{"C:\\a.exe", 42}, {fifty, 2}, {fifty + "y", 2}, {chinese, 37}};
  for (const auto& c : cases) {
    EXPECT_EQ(CopyLine(c.Path, hash), c.Path + std::string(c.Spaces, ' ') + hash + "\r\n") << c.Path;
  }

  WriteTrust({Rule("C:\\a.exe", 0, hash), Rule(chinese, 0, hash), Rule("C:\\b.exe", 2), Rule("C:\\c.exe", 2)});
  manager_.Open();
  Select(0, {0, 1});
  manager_.CopySelected();
  // Selected rows are copied in list order, newest first, so the Chinese path (record 2) comes
  // before a.exe.
  EXPECT_EQ(clipboard_.Text, CopyLine(chinese, hash) + CopyLine("C:\\a.exe", hash));
  manager_.ClickTab(2);
  manager_.SelectAll();
  manager_.CopySelected();
  // A ban's hash is empty, but its line is still padded to 50.
  EXPECT_EQ(clipboard_.Text, "C:\\c.exe" + std::string(42, ' ') + "\r\nC:\\b.exe" + std::string(42, ' ') + "\r\n");
  EXPECT_EQ(view_.Focused, 2);
  manager_.SelectNone();
  manager_.CopySelected();
  EXPECT_EQ(clipboard_.Text, "");
  // Copying an empty selection still puts text on the clipboard: the empty string, which makes the
  // third put.
  EXPECT_EQ(clipboard_.Puts, 3);
}

// The counter tracks records stored, and a refused add leaves it unchanged. The folder itself
// counts as missing, and an empty hash is refused on the program tab. The same file may be added
// once per tab. A ban stores nothing when its marker cannot be placed. An empty path means the
// dialog was cancelled: nothing is said.
TEST_F(RuleManagerTest, AddingFromAFileRefusesWhatCannotBeARuleAndDuplicatesPerTab) {
  scratch_.Write("app.exe", "program");
  scratch_.Write("empty.exe", "");
  scratch_.Write("tool.exe", "tool");
  scratch_.Write("tool.exe.manifest", "<assembly/>");
  manager_.Open();
  const auto add = [&](int tab, const std::string& path) {
    manager_.ClickTab(tab);
    view_.Files = {path};
    const std::size_t before = boxes_.Calls.size();
    manager_.AddFromFile();
    return boxes_.Calls.size() > before ? boxes_.Calls.back().Text : std::string();
  };
  struct {
    int Tab;
    std::string Path;
    std::string Message;
    std::int32_t Counter;
  } steps[] = {
      {0, scratch_.PathOf("missing.exe"), "文件不存在", 0},
      {0, scratch_.PathOf(""), "文件不存在", 0},  // the folder itself
      {0, scratch_.PathOf("empty.exe"), "无法获取文件Hash值", 0},
      {0, scratch_.PathOf("app.exe"), "", 1},
      {0, scratch_.PathOf("app.exe"), "已存在相同规则", 1},
      {1, scratch_.PathOf("app.exe"), "", 2},  // another tab, another kind
      {2, scratch_.PathOf("app.exe"), "", 3},
      {2, scratch_.PathOf("APP.EXE"), "已存在相同规则", 3},  // bans compare paths without case
      {2, scratch_.PathOf("tool.exe"), "封禁失败", 3},       // its marker cannot be placed
      {0, "", "", 3},                                        // cancelled
  };
  for (const auto& s : steps) {
    EXPECT_EQ(add(s.Tab, s.Path), s.Message) << s.Path;
    EXPECT_EQ(manager_.RuleKeyCounter(), s.Counter) << s.Path;
  }
  EXPECT_EQ(view_.Titles.back(), "选择文件");
  EXPECT_TRUE(FolderExists(scratch_.Files(), BanMarkerPath(scratch_.PathOf("app.exe"))));
  EXPECT_FALSE(FolderExists(scratch_.Files(), BanMarkerPath(scratch_.PathOf("tool.exe"))));
  // The parent rule holds app.exe's 32-character hash.
  EXPECT_EQ(manager_.List(1)[0].Hash.size(), 32u);
  ExpectListsMirrorTheFile();
}

// AddRuleToLists does nothing while the manager is closed. Once open, each rule goes to the top of
// its own list with the next record number.
TEST_F(RuleManagerTest, RulesStoredElsewhereShowInTheirOwnListsWhileOpen) {
  WriteTrust({Rule("p1", 0, std::string(32, 'h'))});
  manager_.AddRuleToLists(Rule("ignored", 0));  // closed: nothing to show
  manager_.Open();
  manager_.ClickTab(2);
  Select(0, {0});
  // The prompt appends a program and its parent, then shows both.
  for (const auto& rule : {Rule("p2", 0, std::string(32, 'b')), Rule("p3", 1, std::string(32, 'c'))}) {
    ASSERT_TRUE(store_.AppendRule(rule));
    manager_.AddRuleToLists(rule);
  }
  EXPECT_EQ(Keys(0), (std::vector<std::string>{"key_2", "key_1"}));
  EXPECT_EQ(Keys(1), std::vector<std::string>{"key_3"});
  // The new rule p2 lands above p1, so p1's selection moves from row 0 to row 1.
  EXPECT_EQ(view_.SelectedRows(0), std::vector<int>{1});  // the selected rule stays selected
  EXPECT_EQ(view_.Status, "规则数-> 0");                  // the banned tab is shown
  ExpectListsMirrorTheFile();
}

// ListMouseDown with true, a press on an item, keeps the selection. False, a press on empty space,
// clears it. The context menu is enabled only while rows are selected.
TEST_F(RuleManagerTest, APressOnEmptySpaceClearsTheSelectionAndTheMenuFollowsIt) {
  WriteTrust({Rule("p1", 0, std::string(32, 'h'))});
  manager_.Open();
  Select(0, {0});
  EXPECT_TRUE(manager_.ContextMenuEnabled(0));
  manager_.ListMouseDown(0, true);
  EXPECT_TRUE(manager_.ContextMenuEnabled(0));
  manager_.ListMouseDown(0, false);
  EXPECT_FALSE(manager_.ContextMenuEnabled(0));
}

// The tab strip starts 60 below the top and spans the window's width. Its height is the window
// height less 360. The panel sits 60 inside the right edge, at 10000 - 1215 - 60. The list starts
// at 60, 420 and is 10000 - 1455 wide. Its height is the strip's height less 420.
TEST(RuleManagerLayoutTest, ListsBesideThePanelUntilTheWindowIsNarrowerThanIt) {
  const RuleManagerLayout wide = LayOutRuleManager(10000, 5000, 300, 1215);
  EXPECT_EQ(wide.Tabs, (ui::TwipsRect{0, 60, 10000, 4640}));
  EXPECT_EQ(wide.PanelLeft, 10000 - 1215 - 60);
  EXPECT_EQ(wide.List, (ui::TwipsRect{60, 420, 10000 - 1455, 4220}));
  const RuleManagerLayout narrow = LayOutRuleManager(1000, 600, 300, 1215);
  // Once the window is too narrow for the panel, the list takes the tab strip's size instead.
  EXPECT_EQ(narrow.List.Width, 1000);  // as wide as the tab strip
  EXPECT_EQ(narrow.List.Height, 240);  // the tab strip's height: not taller than 420
}

}  // namespace
}  // namespace kavelin

#include "rules/policy_rules.h"
#include "rules/policy_export.h"
#include "rules/reg_file.h"

namespace kavelin {
namespace {

// Group Policy's rules show after Trust.dat's, marked, and none of them is
// deleted; Trust.dat's show as not in force while the policy ignores them.
TEST_F(RuleManagerTest, PolicyRulesAreListedMarkedAndNeverDeleted) {
  // LocalRulesIgnored marks each Trust.dat row as not in force. The policy's rows follow under the
  // policy tag: a trusted program shows its label, a ban its path.
  const std::string a(32, 'A');
  WriteTrust({Rule("C:\\one.exe", 0, a), Rule("C:\\ban.exe", 2)});
  Policy policy;
  policy.LocalRulesIgnored = true;
  policy.Rules.push_back({RuleKind::TrustedProgram, PolicyScope::Machine, "办公软件", std::string(32, 'B'), "", ""});
  policy.Rules.push_back({RuleKind::BannedProgram, PolicyScope::User, "Game", "", "", "C:\\Games\\game.exe"});
  store_.SetPolicy(std::make_shared<const Policy>(policy));
  manager_.Open();

  ASSERT_EQ(manager_.List(0).size(), 2U);
  EXPECT_EQ(manager_.List(0)[0].Shown(), "[未生效] C:\\one.exe");
  EXPECT_EQ(manager_.List(0)[1].Shown(), "[策略] 办公软件");
  EXPECT_EQ(manager_.List(0)[1].Hash, std::string(32, 'B'));
  ASSERT_EQ(manager_.List(2).size(), 2U);
  EXPECT_EQ(manager_.List(2)[1].Shown(), "[策略] C:\\Games\\game.exe");

  // A policy rule among the chosen: nothing is deleted, not even Trust.dat's.
  Select(0, {0, 1});
  boxes_.Answers = {platform::kIdYes};
  // One policy row in the selection refuses the whole deletion, with a single box, so Trust.dat
  // keeps both records.
  manager_.DeleteSelected();
  ASSERT_EQ(boxes_.Calls.size(), 1U);
  EXPECT_EQ(boxes_.Calls[0].Text, kPolicyRuleNotDeletedText);
  EXPECT_EQ(Stored().size(), 2U);
  EXPECT_EQ(manager_.List(0).size(), 2U);

  // Trust.dat's own still go, and the policy's stay listed after them.
  Select(2, {0});
  // The selection set on list 2 before switching tabs survives the switch.
  manager_.ClickTab(2);
  boxes_.Answers = {platform::kIdYes};
  manager_.DeleteSelected();
  EXPECT_EQ(Stored().size(), 1U);
  ASSERT_EQ(manager_.List(2).size(), 1U);
  EXPECT_TRUE(manager_.List(2)[0].FromPolicy);
  // The ban was record 2, so one.exe keeps record 1, and the policy's ban stays listed.
  EXPECT_EQ(manager_.List(0)[0].Record, 1);
}

// "导出为策略 (.reg)…": the chosen rules, or all of Trust.dat's, as the
// machine's policy keys in a .reg file.
TEST_F(RuleManagerTest, ExportWritesTheChosenRulesOrAllAsPolicy) {
  // The exported file is read back as machine policy, and the rules that come out are counted.
  const std::string a(32, 'A');
  const std::string b(32, 'B');
  WriteTrust({Rule("C:\\工具\\one.exe", 0, a), Rule("C:\\two.exe", 0, b), Rule("C:\\ban.exe", 2)});
  manager_.Open();
  const auto exported = [this](const std::string& name) {
    const auto keys = DecodeRegFile(scratch_.Read(name));
    EXPECT_TRUE(keys);
    return keys ? ParsePolicy(PolicyScope::Machine, PolicyValuesOfRegFile(*keys, PolicyScope::Machine), {}).Rules
                : std::vector<PolicyRule>{};
  };

  // List 0 shows the newest first, so row 1 is the older rule.
  Select(0, {1});  // the older of the two: one.exe
  view_.RegFile = scratch_.PathOf("chosen.reg");
  manager_.ExportAsPolicy();
  const auto chosen = exported("chosen.reg");
  ASSERT_EQ(chosen.size(), 1U);
  EXPECT_EQ(chosen[0].Label, "one.exe");
  EXPECT_EQ(chosen[0].Md5, a);

  Select(0, {});
  view_.RegFile = scratch_.PathOf("all.reg");
  manager_.ExportAsPolicy();
  // With no selection, every Trust.dat rule is exported, the ban included.
  EXPECT_EQ(exported("all.reg").size(), 3U);
  EXPECT_EQ(boxes_.Calls.back().Text, "已导出 3 条规则。\n在其它计算机上导入此文件, 或把其中的值放入组策略首选项。");

  // Cancelled: nothing written, nothing said.
  const std::size_t said = boxes_.Calls.size();
  manager_.ExportAsPolicy();
  EXPECT_EQ(boxes_.Calls.size(), said);
}

}  // namespace
}  // namespace kavelin
