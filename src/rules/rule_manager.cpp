/*
 * RuleManager keeps three in-memory lists (trusted programs, trusted parents, bans) that mirror
 * Trust.dat, and turns the window's commands into changes to the store and to those lists. Open
 * loads the view and calls ReadTrust, which fills the lists by ListOfKind, reverses them so the
 * newest record shows first, and then appends Group Policy's rules. Commands act on the list of
 * the current tab through CurrentList. Adding and deleting keep lists_, each item's Record and
 * keyCounter_ in step with Trust.dat's record numbers. Every command is noexcept: it catches its
 * own failure and notes it through NoteFailure.
 */
#include "rules/rule_manager.h"

#include "rules/policy_export.h"

#include <algorithm>
#include <charconv>

#include "common/diagnostics.h"
#include "common/file_exists.h"
#include "common/text.h"
#include "platform/ansi_codec.h"
#include "rules/ban_marker.h"
#include "rules/policy_export.h"
#include "rules/rule_from_path.h"
#include "ui/ansi_text.h"
#include "ui/app_message_box.h"

namespace kavelin {

namespace {

// kCopyColumn is the ANSI byte column where CopyLine starts the hash; kCopyMinimumGap is the
// number of spaces used once a path reaches or passes that column.
constexpr std::int32_t kCopyColumn = 50;
constexpr std::int32_t kCopyMinimumGap = 2;
// Layout of the window, twips.
constexpr int kTabsTop = 60;
constexpr int kListLeft = 60;
// The list's top within the tab area; LayOutRuleManager takes it off the list's height when the
// tabs are taller than this.
constexpr int kListTop = 420;
constexpr int kPanelMargin = 60;
// The list is narrowed by the panel's width plus this gap, so it ends to the left of the panel.
constexpr int kListBesidePanel = 240;

// Each command of the window is where a failure of its own ends: the window
// stays usable, and the failure is written down.
void NoteFailure(const char* what, std::string_view path = {}) noexcept {
  diagnostics::Note({.Source = "rule manager", .What = what, .Path = path});
}

}  // namespace

std::string RuleItemKey(std::int32_t record) { return "key_" + std::to_string(record); }

std::int32_t RecordOfKey(std::string_view key) noexcept {
  // The first four characters are skipped without being compared to "key_"; a key of four
  // characters or fewer has no digits to read.
  if (key.size() <= 4) return 0;
  const std::string_view rest = key.substr(4);
  std::int32_t value = 0;
  // from_chars stops at the first non-digit, so "key_12_" gives 12; no digits give
  // invalid_argument and a value past int32 gives result_out_of_range, and both return 0.
  const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
  // Digits only: a sign is no digit, and a number too long for the key is none.
  if (error != std::errc() || rest.front() == '-' || rest.front() == '+') return 0;
  return value;
}

int ListOfKind(std::int32_t kind) noexcept { return kind == 0 || kind == 1 ? kind : 2; }

std::string CopyLine(const std::string& path, const std::string& hash) {
  // Measured in ANSI bytes, so a double-byte character takes two columns, as it does in the copied
  // text.
  const std::int32_t width = AnsiLen(path);
  // A 10-byte path gets 40 spaces and its hash starts at byte 50; a 60-byte path gets 2.
  const std::int32_t padding = width < kCopyColumn ? kCopyColumn - width : kCopyMinimumGap;
  return path + std::string(static_cast<std::size_t>(padding), ' ') + hash + "\r\n";
}

RuleManagerLayout LayOutRuleManager(int width, int height, int statusHeight, int panelWidth) noexcept {
  RuleManagerLayout layout;
  // Tabs start kTabsTop down and fill the rest above the status bar: height 6000 with status 300
  // gives 5640.
  layout.Tabs = {0, kTabsTop, width, height - statusHeight - kTabsTop};
  // The panel sits kPanelMargin inside the tabs' right edge; a panel wider than the tabs gives a
  // negative left.
  layout.PanelLeft = layout.Tabs.Width - panelWidth - kPanelMargin;
  layout.List.Left = kListLeft;
  layout.List.Top = kListTop;
  // Width 8000 with panel 1500 gives a list 6260 wide; when the tabs are not wider than panel plus
  // gap, the list takes the tabs' full width.
  layout.List.Width = layout.Tabs.Width > panelWidth + kListBesidePanel
                          ? layout.Tabs.Width - (panelWidth + kListBesidePanel)
                          : layout.Tabs.Width;
  layout.List.Height = layout.Tabs.Height > kListTop ? layout.Tabs.Height - kListTop : layout.Tabs.Height;
  return layout;
}

RuleManager::RuleManager(RuleManagerServices services, RuleManagerView& view) noexcept
    : services_(services), view_(view) {}

const std::vector<RuleItem>& RuleManager::List(int list) const noexcept {
  // An index out of range is clamped to 0..2 instead of reaching past the array.
  return lists_[static_cast<std::size_t>(std::clamp(list, 0, kRuleListCount - 1))];
}

void RuleManager::Open() noexcept {
  // An open window is only brought forward; its lists are not read again.
  if (open_) {
    view_.Show();
    return;
  }
  // When the view cannot be loaded, open_ stays false, so the next Open tries again.
  if (!view_.Load()) return;
  // Each step that fails is skipped and the load goes on.
  try {
    ReadTrust();
  } catch (...) {
    NoteFailure("no memory to list the rules");
  }
  view_.ShowList(0);
  tab_ = 0;
  view_.SelectTab(0);
  // The count read in ReadTrust was that of the tab shown last time.
  UpdateRuleCount();
  // Set only after loading, so AddRuleToLists and ReloadLists do nothing while the lists are being
  // filled.
  open_ = true;
  view_.Show();
}

void RuleManager::Unloaded() noexcept {
  // Only the lists' memory is freed; tab_ and keyCounter_ stay until ReadTrust resets the counter
  // at the next Open.
  open_ = false;
  for (auto& list : lists_) {
    list.clear();
    list.shrink_to_fit();
  }
}

void RuleManager::ReadTrust() {
  // Cleared first, so a missing or unreadable Trust.dat leaves no Trust.dat items and a counter of
  // 0, while policy rules are still listed.
  for (auto& list : lists_) list.clear();
  keyCounter_ = 0;
  std::vector<RuleRecord> rules;
  if (FileExists(services_.Files, services_.Rules.TrustPath()) && services_.Rules.ReadRules(rules)) {
    // The signers are read once for the whole load instead of once per record.
    const Signers signers = services_.Signers != nullptr ? services_.Signers->All() : Signers{};
    for (std::size_t i = 0; i < rules.size(); ++i) {
      const RuleRecord& rule = rules[i];
      const int list = ListOfKind(rule.Kind);
      RuleItem item;
      // Record numbers are 1-based in file order, whichever list the record goes to.
      item.Record = static_cast<std::int32_t>(i + 1);
      item.Path = rule.Path.Read();
      // The hash as stored, padding and all.
      if (list != 2) {
        // The signer is looked up by the hash as Read returns it, while the shown hash keeps
        // everything up to the first NUL of the raw field.
        item.Hash = CutAtNul(platform::AnsiToUtf8(rule.Hash.Raw()));
        if (const auto signer = signers.find(rule.Hash.Read()); signer != signers.end())
          item.Signer = signer->second.Name;
      }
      lists_[static_cast<std::size_t>(list)].push_back(std::move(item));
    }
    // The counter is the record count, so the keys of all lists are exactly 1 .. that number.
    keyCounter_ = static_cast<std::int32_t>(rules.size());
  }
  // Each record went on top of its list: the newest shows first.
  for (int list = 0; list < kRuleListCount; ++list) {
    // Reversed before the policy rules are appended, so those stay at the end of each list.
    std::reverse(lists_[static_cast<std::size_t>(list)].begin(), lists_[static_cast<std::size_t>(list)].end());
  }
  ListPolicyRules();
  for (int list = 0; list < kRuleListCount; ++list) {
    view_.ListChanged(list);
    view_.ClearSelection(list);
  }
  UpdateRuleCount();
}

void RuleManager::ListPolicyRules() {
  const std::shared_ptr<const Policy> policy = services_.Rules.CurrentPolicy();
  // This marks only the Trust.dat items already listed, so it must run after they are read and
  // before the policy items are added.
  if (policy->LocalRulesIgnored) {
    for (auto& list : lists_) {
      for (auto& item : list) item.Marker = kNotInForceMarker;
    }
  }
  for (const PolicyRule& rule : policy->Rules) {
    RuleItem item;
    // Record -1 makes Key() give "policy", keeps ExportAsPolicy from picking a Trust.dat record
    // for it, and is never renumbered, since no deleted record number is below it.
    item.Record = -1;
    item.FromPolicy = true;
    item.Marker = kPolicyMarker;
    // A ban is shown by its path; a trust rule by its label, with its MD5 as the hash.
    if (rule.Kind == RuleKind::BannedProgram) {
      item.Path = rule.Path;
    } else {
      item.Path = rule.Label;
      item.Hash = rule.Md5;
    }
    lists_[static_cast<std::size_t>(ListOfKind(static_cast<std::int32_t>(rule.Kind)))].push_back(std::move(item));
  }
}

void RuleManager::ReloadLists() noexcept {
  // Closed, there is nothing to refresh: the next Open reads Trust.dat anyway.
  if (!open_) return;
  try {
    ReadTrust();
  } catch (...) {
    NoteFailure("no memory to list the rules again");
  }
}

void RuleManager::RenumberAfterDelete(int list, std::int32_t deletedRecord) noexcept {
  // The deleted record's item is marked (number 0, below every record) and
  // removed by the caller; every later record moved one place down.
  for (auto& item : lists_[static_cast<std::size_t>(list)]) {
    // Only the first item with that number in the given list is marked.
    if (item.Record == deletedRecord) {
      item.Record = 0;
      break;
    }
  }
  for (auto& each : lists_) {
    for (auto& item : each) {
      // Records are numbered across the whole file, so every list is renumbered: deleting record 5
      // of 8 turns 6, 7 and 8 into 5, 6 and 7, while the marked item (0) and policy items (-1)
      // stay.
      if (item.Record > deletedRecord) --item.Record;
    }
  }
}

void RuleManager::InsertOnTop(int list, const std::string& path, const std::string& hash) {
  // The new item takes the next number, which matches only when the rule was just appended as the
  // last record.
  ++keyCounter_;
  auto& items = lists_[static_cast<std::size_t>(list)];
  std::string signer;
  if (services_.Signers != nullptr && list != 2) {
    if (const auto kept = services_.Signers->SignerOf(hash)) signer = kept->Name;
  }
  // Put at the front, ahead of the other Trust.dat items and the policy items at the end.
  items.insert(items.begin(), RuleItem{keyCounter_, path, list == 2 ? std::string() : hash, signer});
  view_.RowsAddedOnTop(list, 1);
}

void RuleManager::AddRuleToLists(const RuleRecord& rule) noexcept {
  if (!open_) return;
  try {
    // The list comes from the rule's kind, not from the tab shown.
    InsertOnTop(ListOfKind(rule.Kind), rule.Path.Read(), rule.Hash.Read());
  } catch (...) {
    NoteFailure("no memory to list a new rule");
  }
  UpdateRuleCount();
}

void RuleManager::UpdateRuleCount() noexcept {
  try {
    view_.ShowStatus(kRuleCountPrefix + std::to_string(lists_[static_cast<std::size_t>(CurrentList())].size()));
  } catch (...) {
    NoteFailure("no memory to show the rule count");
  }
}

void RuleManager::ClickTab(int tab) noexcept {
  tab_ = std::clamp(tab, 0, kRuleListCount - 1);
  view_.ShowList(CurrentList());
  UpdateRuleCount();
}

int RuleManager::Warn(std::string_view text, std::uint32_t flags) {
  return AppMessageBox(services_.Boxes, view_.Window(), std::string(text), flags);
}

void RuleManager::AddFromFile() noexcept {
  try {
    const std::string path = view_.AskForFile(kChooseFileTitle);
    // An empty path means the dialog was cancelled: nothing is made.
    if (!path.empty()) {
      const RuleResult result =
          MakeRuleFromPath(services_.Files, services_.Rules, RulePlace::RuleManager, path, static_cast<RuleKind>(tab_));
      if (result.Outcome == RuleOutcome::Stored) {
        InsertOnTop(CurrentList(), path, result.Rule.Hash.Read());
      } else if (result.Outcome == RuleOutcome::NotStored) {
        // No item for a record that is not there: its key would name another rule's record.
        Warn(kCannotCompleteText);
      } else {
        // Duplicate, FileMissing, NoHash and BanFailed show the manager's texts from the
        // RulePlaceRules table.
        Warn(MessageFor(RulePlace::RuleManager, result.Outcome));
      }
    }
  } catch (...) {
    NoteFailure("adding a rule from a file failed");
  }
  UpdateRuleCount();
}

void RuleManager::DeleteSelected() noexcept {
  try {
    const int list = CurrentList();
    if (view_.SelectedRows(list).empty()) {
      Warn(kNothingSelectedText);
      return;
    }
    const auto& items = lists_[static_cast<std::size_t>(list)];
    // A row outside the list counts as no policy row.
    const auto isPolicy = [&items](int row) {
      return row >= 0 && static_cast<std::size_t>(row) < items.size() &&
             items[static_cast<std::size_t>(row)].FromPolicy;
    };
    const std::vector<int> chosen = view_.SelectedRows(list);
    if (std::any_of(chosen.begin(), chosen.end(), isPolicy)) {
      // Nothing is deleted: the administrator's rules come back from the policy anyway.
      Warn(kPolicyRuleNotDeletedText);
      return;
    }
    if (Warn(kConfirmDeleteText, platform::kMbIconInformation | platform::kMbYesNo) != platform::kIdYes) return;
    // Read now: while the question was open the prompt may have put rules on top.
    std::vector<int> rows = view_.SelectedRows(list);
    rows.erase(std::remove_if(rows.begin(), rows.end(), isPolicy), rows.end());
    // Busy is cleared again in the catch, so a failure does not leave the window busy.
    view_.SetBusy(true);
    // From the bottom up, so the rows not yet visited keep their positions;
    // each delete renumbers every key at once, so the next key read is
    // already the record's current number.
    std::sort(rows.rbegin(), rows.rend());
    for (const int row : rows) {
      if (row >= 0 && static_cast<std::size_t>(row) < lists_[static_cast<std::size_t>(list)].size()) {
        (void)DeleteItem(list, row);
      }
    }
    view_.SetBusy(false);
    view_.ListChanged(list);
    view_.ClearSelection(list);
  } catch (...) {
    NoteFailure("deleting rules failed");
    view_.SetBusy(false);
  }
  UpdateRuleCount();
}

bool RuleManager::DeleteItem(int list, int row) {
  auto& items = lists_[static_cast<std::size_t>(list)];
  // Copied before the item is erased.
  const std::string path = items[static_cast<std::size_t>(row)].Path;
  // Lifting a ban: its marker goes first, and comes back when the record
  // cannot be deleted, since the rule then stays listed.
  const bool markerRemoved = list == 2 && SetBanMarker(services_.Files, path, BanMarkerAction::Remove);
  // The item's record number is its key's: the two are renumbered together.
  const std::int32_t record = items[static_cast<std::size_t>(row)].Record;
  if (!services_.Rules.DeleteTrust(record)) {
    if (markerRemoved && !SetBanMarker(services_.Files, path, BanMarkerAction::Place)) {
      NoteFailure("putting a ban's marker back failed", path);
    }
    return false;
  }
  const std::string hash = items[static_cast<std::size_t>(row)].Hash;
  // RenumberAfterDelete sets this item's number to 0, and it is then erased by its row.
  RenumberAfterDelete(list, record);
  items.erase(items.begin() + row);
  // One record fewer, so the highest key drops by one.
  --keyCounter_;
  // The signer goes with the last rule for its file.
  if (services_.Signers != nullptr && list != 2 && !hash.empty()) {
    const auto sameFile = [&hash](const RuleItem& item) { return item.Hash == hash; };
    if (std::none_of(lists_[0].begin(), lists_[0].end(), sameFile) &&
        std::none_of(lists_[1].begin(), lists_[1].end(), sameFile)) {
      // A signer left behind names nobody's rule; the book notes the failed write.
      (void)services_.Signers->Forget(hash);
    }
  }
  return true;
}

void RuleManager::ExportAsPolicy() noexcept {
  try {
    std::vector<RuleRecord> rules;
    if (!services_.Rules.ReadRules(rules)) rules.clear();  // a missing Trust.dat holds none
    const auto& items = lists_[static_cast<std::size_t>(CurrentList())];
    std::vector<RuleRecord> chosen;
    for (const int row : view_.SelectedRows(CurrentList())) {
      if (row < 0 || static_cast<std::size_t>(row) >= items.size()) continue;
      const std::int32_t record = items[static_cast<std::size_t>(row)].Record;
      // Record numbers index the rules read just now, 1-based; policy items (-1) and numbers past
      // the end are skipped.
      if (record >= 1 && static_cast<std::size_t>(record) <= rules.size()) {
        chosen.push_back(rules[static_cast<std::size_t>(record - 1)]);
      }
    }
    // A selection of policy items alone picks nothing, so it exports every record, as no selection
    // does.
    if (chosen.empty()) chosen = std::move(rules);
    const std::string path = view_.AskForRegFile(kExportPolicyTitle);
    if (path.empty()) return;
    const auto keys = PolicyKeysOfRules(chosen, PolicyScope::Machine,
                                        [this](const std::string& md5) { return services_.Rules.Sha256Of(md5); });
    const std::string bytes = EncodeRegFile(keys);
    bool written = false;
    // CreateAlways replaces an existing file; failing to open or to write shows
    // kCannotCompleteText.
    if (auto file = services_.Files.Open(path, platform::FileAccess::Write, platform::FileCreation::CreateAlways)) {
      written = file->WriteAt(0, std::as_bytes(std::span(bytes.data(), bytes.size())));
    }
    if (!written) {
      Warn(kCannotCompleteText);
      return;
    }
    std::size_t count = 0;
    // The count shown is the number of values across all keys written.
    for (const RegFileKey& key : keys) count += key.Values.size();
    std::string text(kExportedText);
    // kExportedText holds exactly one "%d", replaced by the count.
    text.replace(text.find("%d"), 2, std::to_string(count));
    Warn(text, platform::kMbIconInformation);
  } catch (...) {
    NoteFailure("exporting rules as policy failed");
  }
}

void RuleManager::SelectAll() noexcept {
  view_.SelectAll(CurrentList(), true);
  view_.FocusList(CurrentList());
  UpdateRuleCount();
}

void RuleManager::SelectNone() noexcept {
  view_.SelectAll(CurrentList(), false);
  UpdateRuleCount();
}

void RuleManager::CopySelected() noexcept {
  try {
    const auto& items = lists_[static_cast<std::size_t>(CurrentList())];
    std::string text;
    for (const int row : view_.SelectedRows(CurrentList())) {
      if (row < 0 || static_cast<std::size_t>(row) >= items.size()) continue;
      const RuleItem& item = items[static_cast<std::size_t>(row)];
      text += CopyLine(item.Path, item.Hash);
    }
    // A failed clipboard write is noted, not shown; an empty selection copies empty text.
    if (!services_.Clipboard.SetText(text)) NoteFailure("copying rules to the clipboard failed");
  } catch (...) {
    NoteFailure("no memory to copy rules");
  }
}

void RuleManager::ListMouseDown(int list, bool onItem) noexcept {
  // Pressing the button over empty space clears the list's selection.
  if (!onItem) view_.ClearSelection(list);
}

bool RuleManager::ContextMenuEnabled(int list) const noexcept {
  try {
    // Delete and copy are offered only while something in the list is selected.
    return !view_.SelectedRows(list).empty();
  } catch (...) {
    NoteFailure("no memory to read the selection");
    return false;
  }
}

}  // namespace kavelin
