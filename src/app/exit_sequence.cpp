#include "app/exit_sequence.h"

#include "common/diagnostics.h"
#include "ui/app_message_box.h"

namespace kavelin::app {

std::string ConfirmExitWithWaitingText(std::int32_t undecided) {
  return "还有" + std::to_string(undecided) + "个程序等待处理, 退出将阻止它们。确认退出Kavelin?";
}

CloseDecision DecideClose(CloseReason reason, std::int32_t undecided, platform::MessageBoxes& boxes,
                          bool protectionLocked) {
  if (reason == CloseReason::UserClosedWindow) return CloseDecision::HideWindow;
  if (protectionLocked && reason == CloseReason::ExitCommand) {
    (void)AppMessageBox(boxes, nullptr, kExitLockedText, platform::kMbIconWarning);
    return CloseDecision::Refused;
  }
  if (undecided > 0) {
    const int answer = AppMessageBox(boxes, nullptr, ConfirmExitWithWaitingText(undecided),
                                     platform::kMbIconQuestion | platform::kMbYesNo);
    return answer == platform::kIdNo ? CloseDecision::Declined : CloseDecision::ExitEndingWaiting;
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
