#pragma once
// How the main window answers a request to close it, and the steps of a
// confirmed exit.

#include <functional>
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
  Refused,     // a decision prompt is open: "此时不能退出"
  Declined,    // the user answered No to "确认退出Kavelin?"
  Exit,        // run the closing steps and end
};

inline constexpr const char* kCannotExitText = "此时不能退出";
inline constexpr const char* kConfirmExitText = "确认退出Kavelin?";
// The tray's exit while Group Policy keeps protection on.
inline constexpr const char* kExitLockedText = "管理员已通过组策略锁定保护: 不能退出Kavelin";

// Decides a close request; may ask the user through a message box without owner.
// protectionLocked: Group Policy keeps protection on, and the user's exit
// command is refused; a request from outside and the session's end still end
// Kavelin (an administrator or Windows asks for it).
[[nodiscard]] CloseDecision DecideClose(CloseReason reason, bool promptOpen, platform::MessageBoxes& boxes,
                                        bool protectionLocked = false);

// Runs every step in order. A step that fails or throws is skipped silently
// and the steps after it still run.
void RunClosingSteps(std::span<const std::function<void()>> steps) noexcept;

}  // namespace kavelin::app
