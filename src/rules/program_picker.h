#pragma once
// The recent-programs picker, frm_App: the programs the user started lately
// (EnumRecentPrograms), to be made rules of the kind of the rule manager's
// tab in one step. It opens from the rule manager's add menu, owned by the
// manager's window, which stays disabled while the picker is on screen.

#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"
#include "platform/message_box.h"
#include "platform/registry.h"
#include "platform/shell_folders.h"
#include "rules/program_picker_view.h"
#include "rules/rule_manager.h"
#include "rules/rule_store.h"

namespace kavelin {

inline constexpr const char* kProgramCountPrefix = "程序-> ";

struct ProgramPickerServices {
  platform::Registry& Registry;
  platform::FileSystem& Files;
  platform::ShellFolders& Folders;
  RuleStore& Rules;
  platform::MessageBoxes& Boxes;
};

class ProgramPicker {
 public:
  ProgramPicker(ProgramPickerServices services, RuleManager& manager, ProgramPickerView& view) noexcept;

  // Loads the picker (reading the registry afresh) and disables the rule
  // manager; when it is loaded already, brings it forward.
  void Open() noexcept;
  // The user is closing the window: the manager is enabled while the picker
  // is still there, so that it is activated in the picker's place.
  void Closing() noexcept;
  // The window was closed by the user.
  void Closed() noexcept;
  [[nodiscard]] bool Loaded() const noexcept { return loaded_; }
  [[nodiscard]] const std::vector<std::string>& Programs() const noexcept { return programs_; }

  // The two add buttons: with allPrograms false the checked programs, else all of them.
  void Add(bool allPrograms) noexcept;
  void CheckAll() noexcept;
  void InvertChecks() noexcept;

 private:
  void Unload() noexcept;

  ProgramPickerServices services_;
  RuleManager& manager_;
  ProgramPickerView& view_;
  std::vector<std::string> programs_;
  bool loaded_ = false;
};

}  // namespace kavelin
