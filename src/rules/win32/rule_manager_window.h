#pragma once
// The rule manager's window, as the view of RuleManager. The three
// lists are virtual: they ask the model for each row they draw, and each asks
// the shell for a program's icon only when its row is first drawn, once per
// path. The window is made when the manager opens and destroyed when it
// closes; this object lives for the whole run.
#include <windows.h>

#include <array>
#include <functional>
#include <memory>

#include "rules/rule_manager.h"
#include "rules/rule_manager_view.h"
#include "rules/rule_windows_table.h"
#include "ui/win32/file_icons.h"
#include "ui/win32/form.h"
#include "ui/win32/popup_menu.h"

namespace kavelin::rules::win32 {

class RuleManagerWindow;

class TrustForm final : public ui::win32::FormOf<RuleManagerControl> {
 public:
  explicit TrustForm(RuleManagerWindow& owner) noexcept : owner_(owner) {}
  void LayOut();

 private:
  void OnClick(const ui::ControlSpec& control) override;
  void OnResize() override { LayOut(); }
  void OnListMouse(const ui::ControlSpec& list, int button, bool down, POINT clientPixels) override;
  void OnListItem(const ui::ControlSpec& list, int row, int column, std::string& text, int& image) override;
  void OnTabChanged(const ui::ControlSpec& tabs, int tab) override;
  void OnDestroyed() override;
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void RunListMenuItem(RuleListMenuItem item);
  void RunAddMenuItem(RuleAddMenuItem item);

  RuleManagerWindow& owner_;
};

class RuleManagerWindow final : public RuleManagerView {
 public:
  explicit RuleManagerWindow(HWND owner) noexcept : owner_(owner) {}
  void Attach(RuleManager& manager) noexcept { manager_ = &manager; }
  // What "最近使用的程序" opens.
  void OnRecentPrograms(std::function<void()> open) { openPicker_ = std::move(open); }
  [[nodiscard]] HWND Handle() const noexcept { return form_.Handle(); }

  bool Load() noexcept override;
  void Show() noexcept override;
  platform::NativeWindow Window() const noexcept override { return form_.Handle(); }
  void ListChanged(int list) noexcept override;
  void RowsAddedOnTop(int list, int count) noexcept override;
  std::vector<int> SelectedRows(int list) const override;
  void SelectAll(int list, bool selected) noexcept override;
  void ClearSelection(int list) noexcept override;
  void FocusList(int list) noexcept override;
  void ShowList(int list) noexcept override;
  void SelectTab(int tab) noexcept override;
  void ShowStatus(const std::string& text) noexcept override;
  std::string AskForFile(const std::string& title) override;
  std::string AskForRegFile(const std::string& title) override;
  void SetBusy(bool busy) noexcept override;
  void SetEnabled(bool enabled) noexcept override;
  void Repaint() noexcept override;

 private:
  friend class TrustForm;
  [[nodiscard]] HWND List(int list) const noexcept;
  [[nodiscard]] int ListOf(const ui::ControlSpec& control) const noexcept;

  HWND owner_;
  RuleManager* manager_ = nullptr;
  std::function<void()> openPicker_;
  TrustForm form_{*this};
  std::array<std::unique_ptr<ui::win32::FileIconCache>, 3> icons_;
  std::unique_ptr<ui::win32::PopupMenuOf<RuleListMenuItem>> contextMenu_;
  std::unique_ptr<ui::win32::PopupMenuOf<RuleAddMenuItem>> addMenu_;
};

}  // namespace kavelin::rules::win32
