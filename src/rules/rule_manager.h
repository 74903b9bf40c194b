#pragma once
// The rule manager, frm_Trust: three lists that mirror Trust.dat, one per
// rule kind, newest first. Every item carries as its hidden key the record
// number of its rule in Trust.dat ("key_12" for record 12). Deleting a rule
// deletes that record, which moves every later record one place down, so the
// keys of all three lists are renumbered at once: keys and record numbers
// stay equal, and together the keys are exactly 1 .. RuleKeyCounter.
//
// The state lives as long as the program; the window comes and goes. While
// the window is open the decision prompt and the recent-programs picker show
// the rules they store through AddRuleToLists.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clipboard.h"
#include "platform/file_system.h"
#include "platform/message_box.h"
#include "rules/rule_manager_view.h"
#include "rules/rule_record.h"
#include "rules/rule_store.h"
#include "rules/signer_book.h"
#include "ui/form_table.h"

namespace kavelin {

inline constexpr int kRuleListCount = 3;
inline constexpr const char* kRuleCountPrefix = "规则数-> ";
inline constexpr const char* kChooseFileTitle = "选择文件";
inline constexpr std::string_view kNothingSelectedText = "没有选择";
inline constexpr std::string_view kConfirmDeleteText = "确认删除?";
// A rule that could not be written to Trust.dat.
inline constexpr std::string_view kCannotCompleteText = "无法完成操作";
// Group Policy's rules, listed after Trust.dat's: marked, and never deleted here.
inline constexpr const char* kPolicyMarker = "策略";
// Trust.dat's rules while the policy ignores them.
inline constexpr const char* kNotInForceMarker = "未生效";
inline constexpr std::string_view kPolicyRuleNotDeletedText = "策略规则由管理员通过组策略设定, 不能在这里删除。";
// "导出为策略 (.reg)…": the menu item, its dialog's title, and what is said when done.
inline constexpr const char* kExportPolicyItem = "导出为策略 (.reg)…";
inline constexpr const char* kExportPolicyTitle = "导出为策略";
inline constexpr std::string_view kExportedText =
    "已导出 %d 条规则。\n在其它计算机上导入此文件, 或把其中的值放入组策略首选项。";

// "key_" and the record number.
[[nodiscard]] std::string RuleItemKey(std::int32_t record);
// The record number an item key names: the leading digits from the fifth
// character on; 0 when there are none: key_12 -> 12, key_12_ -> 12, del -> 0.
[[nodiscard]] std::int32_t RecordOfKey(std::string_view key) noexcept;
// The list of a rule kind: 0 and 1 their own, anything else the banned list.
[[nodiscard]] int ListOfKind(std::int32_t kind) noexcept;
// One copied line: the path, spaces up to byte 50 of the ANSI code page (two
// when the path is 50 bytes or longer), the hash, CR LF.
[[nodiscard]] std::string CopyLine(const std::string& path, const std::string& hash);

struct RuleItem {
  std::int32_t Record = 0;  // the key's number; 0 while the item is being removed
  std::string Path;
  std::string Hash;    // empty on the banned list
  std::string Signer;  // who signed the file the rule was made for, where known
  // Group Policy's rule (no record of Trust.dat: Record stays -1); Path is
  // then its path, or its label for a trust rule.
  bool FromPolicy = false;
  // Shown before the path: kPolicyMarker, kNotInForceMarker, or nothing.
  std::string Marker{};
  [[nodiscard]] std::string Key() const {
    if (FromPolicy) return "policy";
    return Record > 0 ? RuleItemKey(Record) : "del";
  }
  // The path column's text.
  [[nodiscard]] std::string Shown() const { return Marker.empty() ? Path : "[" + Marker + "] " + Path; }
};

// Where the window's parts go when its inner area is width x height twips.
struct RuleManagerLayout {
  ui::TwipsRect Tabs;
  int PanelLeft = 0;
  ui::TwipsRect List;
};
[[nodiscard]] RuleManagerLayout LayOutRuleManager(int width, int height, int statusHeight, int panelWidth) noexcept;

struct RuleManagerServices {
  platform::FileSystem& Files;
  RuleStore& Rules;
  platform::MessageBoxes& Boxes;
  platform::Clipboard& Clipboard;
  // The signers of the files rules were made for; none kept when null.
  SignerBook* Signers = nullptr;
};

class RuleManager {
 public:
  RuleManager(RuleManagerServices services, RuleManagerView& view) noexcept;

  // Opens the window (loading it in order: lists from Trust.dat, first tab)
  // or, when it is open, brings it forward.
  void Open() noexcept;
  // The window is gone.
  void Unloaded() noexcept;

  [[nodiscard]] bool RuleManagerOpen() const noexcept { return open_; }
  [[nodiscard]] std::int32_t RuleManagerTab() const noexcept { return tab_; }
  [[nodiscard]] std::int32_t RuleKeyCounter() const noexcept { return keyCounter_; }
  [[nodiscard]] const std::vector<RuleItem>& List(int list) const noexcept;
  [[nodiscard]] platform::NativeWindow Window() const noexcept { return view_.Window(); }
  // For the recent-programs picker, which the manager's window owns.
  void SetWindowEnabled(bool enabled) noexcept {
    if (open_) view_.SetEnabled(enabled);
  }
  void Repaint() noexcept {
    if (open_) view_.Repaint();
  }

  // Shows a rule the caller has just appended as the last record of Trust.dat.
  void AddRuleToLists(const RuleRecord& rule) noexcept;
  // Reads the lists again from Trust.dat: a record was changed in place.
  void ReloadLists() noexcept;
  void UpdateRuleCount() noexcept;

  // The user's commands.
  void ClickTab(int tab) noexcept;
  void AddFromFile() noexcept;
  void DeleteSelected() noexcept;
  void SelectAll() noexcept;
  void SelectNone() noexcept;
  void CopySelected() noexcept;
  // "导出为策略 (.reg)…": the selected rules of the current list, or every
  // rule of Trust.dat when none is selected, as the machine's policy keys.
  void ExportAsPolicy() noexcept;
  // A mouse button went down over a list, on an item or not.
  void ListMouseDown(int list, bool onItem) noexcept;
  // Whether the context menu offers delete and copy for the list.
  [[nodiscard]] bool ContextMenuEnabled(int list) const noexcept;

  // Steps of the above, for tests.
  void ReadTrust();
  // Lists Group Policy's rules after Trust.dat's, and marks Trust.dat's not
  // in force while the policy ignores them.
  void ListPolicyRules();
  // Record deletedRecord is gone: its item in list is marked for removal and
  // every later record's item moves one number down.
  void RenumberAfterDelete(int list, std::int32_t deletedRecord) noexcept;

 private:
  int CurrentList() const noexcept { return ListOfKind(tab_); }
  bool DeleteItem(int list, int row);
  void InsertOnTop(int list, const std::string& path, const std::string& hash);
  int Warn(std::string_view text, std::uint32_t flags = platform::kMbIconWarning);

  RuleManagerServices services_;
  RuleManagerView& view_;
  std::array<std::vector<RuleItem>, kRuleListCount> lists_;
  std::int32_t tab_ = 0;
  std::int32_t keyCounter_ = 0;
  bool open_ = false;
};

}  // namespace kavelin
