/*
 * Stands in for the rule manager's window in host tests. Each call from the code under test is
 * counted or stored in a public field that the test reads afterwards. Answers to prompts come from
 * fields that the test fills beforehand. Selections are sets of row numbers held in a three-slot
 * array indexed by list number, so list must be 0, 1 or 2. RowCount must be set before SelectAll
 * can select any rows.
 */
#pragma once
// The rule manager's window for host tests: it keeps a selection per list the
// way the list control does (by row) and records what it was told.

#include <array>
#include <deque>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "rules/rule_manager_view.h"

namespace kavelin::test {

class FakeRuleManagerView final : public RuleManagerView {
 public:
  bool Load() noexcept override {
    ++Loads;
    return LoadWorks;
  }
  void Show() noexcept override { ++Shows; }
  // Returns the address of Loads as the native window handle. The handle is therefore non-null and
  // stays fixed for the fake's lifetime.
  platform::NativeWindow Window() const noexcept override { return const_cast<int*>(&Loads); }
  void ListChanged(int list) noexcept override { Selection[static_cast<std::size_t>(list)].clear(); }
  // Rows inserted above move every selected row down by count, so rows {0, 2} with count 3 become
  // {3, 5}.
  void RowsAddedOnTop(int list, int count) noexcept override {
    std::set<int> shifted;
    for (int row : Selection[static_cast<std::size_t>(list)]) shifted.insert(row + count);
    Selection[static_cast<std::size_t>(list)] = shifted;
  }
  std::vector<int> SelectedRows(int list) const override {
    const auto& rows = Selection[static_cast<std::size_t>(list)];
    return {rows.begin(), rows.end()};
  }
  void SelectAll(int list, bool selected) noexcept override {
    auto& rows = Selection[static_cast<std::size_t>(list)];
    rows.clear();
    if (selected) {
      for (int row = 0; row < RowCount(list); ++row) rows.insert(row);
    }
  }
  void ClearSelection(int list) noexcept override { Selection[static_cast<std::size_t>(list)].clear(); }
  void FocusList(int list) noexcept override { Focused = list; }
  void ShowList(int list) noexcept override { Front = list; }
  void SelectTab(int tab) noexcept override { Tab = tab; }
  void ShowStatus(const std::string& text) noexcept override { Status = text; }
  std::string AskForRegFile(const std::string& title) override {
    Titles.push_back(title);
    // Hands out RegFile once and leaves it empty, so a second ask without a new answer returns an
    // empty string.
    return std::exchange(RegFile, std::string());
  }
  std::string AskForFile(const std::string& title) override {
    Titles.push_back(title);
    // Answers come from Files in order; once Files runs out, every further ask returns an empty
    // string.
    if (Files.empty()) return {};
    std::string next = Files.front();
    Files.pop_front();
    return next;
  }
  void SetBusy(bool busy) noexcept override { BusyCalls.push_back(busy); }
  void SetEnabled(bool enabled) noexcept override { Enabled.push_back(enabled); }
  void Repaint() noexcept override { ++Repaints; }

  // How many rows the model's list has: set by the test from the model.
  std::function<int(int)> RowCount = [](int) { return 0; };

  bool LoadWorks = true;
  int Loads = 0;
  int Shows = 0;
  int Front = -1;
  int Tab = -1;
  int Focused = -1;
  std::string Status;
  // One set of selected rows per list, indexed by list number.
  std::array<std::set<int>, 3> Selection;
  std::deque<std::string> Files;
  std::string RegFile;  // the answer to the next AskForRegFile
  std::vector<std::string> Titles;
  // The argument of each SetBusy call in call order, so a test can check how busy and idle
  // alternate.
  std::vector<bool> BusyCalls;
  std::vector<bool> Enabled;
  int Repaints = 0;
};

}  // namespace kavelin::test
