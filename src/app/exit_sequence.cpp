#include "app/exit_sequence.h"

#include "common/diagnostics.h"
#include "ui/app_message_box.h"

namespace kavelin::app {

CloseDecision DecideClose(CloseReason reason, bool promptOpen, platform::MessageBoxes& boxes, bool protectionLocked) {
  if (reason == CloseReason::UserClosedWindow) return CloseDecision::HideWindow;
  if (protectionLocked && reason == CloseReason::ExitCommand) {
    (void)AppMessageBox(boxes, nullptr, kExitLockedText, platform::kMbIconWarning);
    return CloseDecision::Refused;
  }
  if (promptOpen) {
    (void)AppMessageBox(boxes, nullptr, kCannotExitText, platform::kMbIconWarning);
    return CloseDecision::Refused;
  }
  const int answer = AppMessageBox(boxes, nullptr, kConfirmExitText, platform::kMbIconQuestion | platform::kMbYesNo);
  return answer == platform::kIdNo ? CloseDecision::Declined : CloseDecision::Exit;
}

void RunClosingSteps(std::span<const std::function<void()>> steps) noexcept {
  for (const auto& step : steps) {
    try {
      if (step) step();
    } catch (...) {
      // A failing step must not keep the rest of the exit from running; what
      // it left undone (settings unsaved, a hold not let go) is written down.
      diagnostics::Note({.Source = "exit", .What = "a step of the exit failed"});
    }
  }
}

}  // namespace kavelin::app
