#pragma once
// How the main window answers a request to close it, and the steps of a
// confirmed exit.

#include <cstdint>
#include <functional>
#include <string>
#include <span>

#include "platform/message_box.h"

namespace kavelin::app {

enum class CloseReason {
  UserClosedWindow,  // the close box, the system menu's Close, Alt+F4
  ExitCommand,       // the tray menu's exit
  OutsideRequest,    // a close request from elsewhere, as a task manager sends it
  SessionEnding,     // Windows logs off or shuts down
};

enum class CloseDecision {
  HideWindow,  // the program keeps running in the notification area
  Refused,     // Group Policy keeps protection on: kExitLockedText
  Declined,    // the user answered No to "确认退出Kavelin?" (or to ending the waiting programs)
  Exit,        // run the closing steps and end
  // Programs wait for a decision and the user agreed to end them: they are
  // ended, and logged as blocked, before the closing steps.
  ExitEndingWaiting,
};

inline constexpr const char* kConfirmExitText = "确认退出Kavelin?";
// The tray's exit while Group Policy keeps protection on.
inline constexpr const char* kExitLockedText = "管理员已通过组策略锁定保护: 不能退出Kavelin";

// Asked instead of kConfirmExitText while programs wait for a decision.
[[nodiscard]] std::string ConfirmExitWithWaitingText(std::int32_t undecided);

// Decides a close request; may ask the user through a message box without
// owner. undecided: the programs the prompt has not decided yet. A flood of
// them never keeps Kavelin from exiting: the user is asked once.
// protectionLocked: Group Policy keeps protection on, and the user's exit
// command is refused; a request from outside and the session's end still end
// Kavelin (an administrator or Windows asks for it).
[[nodiscard]] CloseDecision DecideClose(CloseReason reason, std::int32_t undecided, platform::MessageBoxes& boxes,
                                        bool protectionLocked = false);

// Runs every step in order. A step that fails or throws is skipped silently
// and the steps after it still run.
void RunClosingSteps(std::span<const std::function<void()>> steps) noexcept;

}  // namespace kavelin::app
