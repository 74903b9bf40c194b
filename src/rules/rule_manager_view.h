#pragma once
// The rule manager's window (class "frm_Trust"), as RuleManager drives it.
// Lists are numbered as the rule kinds: 0 trusted programs, 1 trusted
// parents, 2 banned programs. The window shows the model's lists
// as they are (row 0 at the top) and reports the user's actions back.

#include <string>
#include <vector>

#include "platform/native_window.h"

namespace kavelin {

class RuleManagerView {
 public:
  virtual ~RuleManagerView() = default;
  // Makes the window, hidden, with its columns, fonts, flat headers and
  // pop-up menus. False when it could not be made.
  [[nodiscard]] virtual bool Load() noexcept = 0;
  // Shows the window, or brings it forward when it is shown already.
  virtual void Show() noexcept = 0;
  [[nodiscard]] virtual platform::NativeWindow Window() const noexcept = 0;

  // The model's list changed: rows were removed or replaced; the selection is gone.
  virtual void ListChanged(int list) noexcept = 0;
  // Rows were put on top of the list: the rows selected before stay selected.
  virtual void RowsAddedOnTop(int list, int count) noexcept = 0;
  [[nodiscard]] virtual std::vector<int> SelectedRows(int list) const = 0;
  virtual void SelectAll(int list, bool selected) noexcept = 0;
  virtual void ClearSelection(int list) noexcept = 0;
  virtual void FocusList(int list) noexcept = 0;
  // Brings the list to the front of the three lying on top of each other.
  virtual void ShowList(int list) noexcept = 0;
  // Makes the tab the selected one, as a choice made in code.
  virtual void SelectTab(int tab) noexcept = 0;
  virtual void ShowStatus(const std::string& text) noexcept = 0;
  // The open-file dialog, owned by the window: the chosen path or empty.
  [[nodiscard]] virtual std::string AskForFile(const std::string& title) = 0;
  // Where to save a .reg file; empty when cancelled.
  [[nodiscard]] virtual std::string AskForRegFile(const std::string& title) = 0;
  // The hourglass while a long command runs.
  virtual void SetBusy(bool busy) noexcept = 0;
  // Disabled while the recent-programs picker is loaded.
  virtual void SetEnabled(bool enabled) noexcept = 0;
  // Paints the window now (the picker hides itself over it before adding).
  virtual void Repaint() noexcept = 0;
};

}  // namespace kavelin
