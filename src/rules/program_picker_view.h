#pragma once
// The recent-programs picker's window, frm_App, as ProgramPicker drives it:
// one list with a check box on every item.

#include <string>
#include <vector>

namespace kavelin {

class ProgramPickerView {
 public:
  virtual ~ProgramPickerView() = default;
  // Makes the window, hidden, owned by the rule manager's window, with its
  // column, font and flat header. False when it could not be made.
  [[nodiscard]] virtual bool Load() noexcept = 0;
  // Shows the window centred on its owner, or brings it forward.
  virtual void Show() noexcept = 0;
  virtual void Hide() noexcept = 0;
  // Destroys the window.
  virtual void Unload() noexcept = 0;
  // Fills the list, one item per path with its icon, none checked or selected.
  virtual void ShowPrograms(const std::vector<std::string>& paths) noexcept = 0;
  virtual void ShowStatus(const std::string& text) noexcept = 0;
  // The check mark of every item, top to bottom, and setting them all.
  [[nodiscard]] virtual std::vector<bool> CheckMarks() const = 0;
  virtual void SetCheckMarks(const std::vector<bool>& marks) noexcept = 0;
  virtual void SetBusy(bool busy) noexcept = 0;
};

}  // namespace kavelin
