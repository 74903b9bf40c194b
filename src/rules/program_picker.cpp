#include "rules/program_picker.h"

#include "common/diagnostics.h"
#include "rules/recent_programs.h"
#include "rules/rule_from_path.h"
#include "rules/rule_messages.h"
#include "ui/app_message_box.h"

namespace kavelin {
namespace {

// Each command of the picker is where a failure of its own ends: the window
// stays usable, and the failure is written down.
void NoteFailure(const char* what) noexcept { diagnostics::Note({.Source = "program picker", .What = what}); }

}  // namespace

ProgramPicker::ProgramPicker(ProgramPickerServices services, RuleManager& manager, ProgramPickerView& view) noexcept
    : services_(services), manager_(manager), view_(view) {}

void ProgramPicker::Open() noexcept {
  if (loaded_) {
    view_.Show();
    return;
  }
  if (!view_.Load()) return;
  loaded_ = true;
  view_.SetBusy(true);
  try {
    programs_ = EnumRecentPrograms(services_.Registry, services_.Files, services_.Folders);
  } catch (...) {
    NoteFailure("listing the recent programs failed");
    programs_.clear();
  }
  view_.ShowPrograms(programs_);
  view_.SetBusy(false);
  try {
    view_.ShowStatus(kProgramCountPrefix + std::to_string(programs_.size()));
  } catch (...) {
    NoteFailure("no memory to show the program count");
  }
  manager_.SetWindowEnabled(false);
  view_.Show();
}

void ProgramPicker::Unload() noexcept {
  if (!loaded_) return;
  loaded_ = false;
  view_.Unload();
  programs_.clear();
  manager_.SetWindowEnabled(true);
}

void ProgramPicker::Closing() noexcept {
  if (loaded_) manager_.SetWindowEnabled(true);
}

void ProgramPicker::Closed() noexcept {
  if (!loaded_) return;
  loaded_ = false;
  programs_.clear();
  manager_.SetWindowEnabled(true);
}

void ProgramPicker::CheckAll() noexcept {
  try {
    view_.SetCheckMarks(std::vector<bool>(programs_.size(), true));
  } catch (...) {
    NoteFailure("no memory to check every program");
  }
}

void ProgramPicker::InvertChecks() noexcept {
  try {
    std::vector<bool> marks = view_.CheckMarks();
    marks.flip();
    view_.SetCheckMarks(marks);
  } catch (...) {
    NoteFailure("no memory to invert the checks");
  }
}

void ProgramPicker::Add(bool allPrograms) noexcept {
  if (!loaded_) return;
  bool duplicate = false, banFailed = false, notStored = false;
  try {
    const std::vector<bool> marks = view_.CheckMarks();
    const std::vector<std::string> programs = programs_;
    // Enabled before the picker goes, the manager is the window the system
    // activates in its place, not whatever lies beneath. Nothing reaches it
    // before the adding is done: the loop serves no messages.
    manager_.SetWindowEnabled(true);
    view_.Hide();
    manager_.Repaint();
    view_.SetBusy(true);
    const auto kind = static_cast<RuleKind>(manager_.RuleManagerTab());
    for (std::size_t i = 0; i < programs.size(); ++i) {
      if (!allPrograms && (i >= marks.size() || !marks[i])) continue;
      const RuleResult result =
          MakeRuleFromPath(services_.Files, services_.Rules, RulePlace::Picker, programs[i], kind);
      switch (result.Outcome) {
        case RuleOutcome::Stored: manager_.AddRuleToLists(result.Rule); break;
        case RuleOutcome::Duplicate: duplicate = true; break;
        case RuleOutcome::BanFailed: banFailed = true; break;
        default: notStored = true; break;
      }
    }
  } catch (...) {
    // The rules stored so far stand and are listed; the rest are not added.
    NoteFailure("adding the recent programs failed");
  }
  // The manager is enabled again before anything is said.
  Unload();
  view_.SetBusy(false);
  const auto say = [this](std::string_view text) {
    AppMessageBox(services_.Boxes, manager_.Window(), std::string(text), platform::kMbIconWarning);
  };
  try {
    if (banFailed) say(kBanFailedText);
    if (notStored) say(kCannotCompleteText);
    if (duplicate) say(kSomeDuplicatesText);
  } catch (...) {
    NoteFailure("no memory to tell what was not added");
  }
}

}  // namespace kavelin
