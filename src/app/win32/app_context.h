#pragma once
// What the windows of one run share: the state fixed at start-up, the
// settings, and the platform services they call.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>

#include "settings/settings.h"
#include "app/learning_switch.h"
#include "app/startup.h"
#include "platform/instance_mutex.h"
#include "platform/message_box.h"
#include "platform/profile_file.h"

namespace kavelin::app::win32 {

struct AppContext {
  LaunchState Launch;
  Settings& AppSettings;
  platform::MessageBoxes& Boxes;
  platform::ProfileFile& Profile;
  platform::InstanceMutex& Mutex;
  // The hidden window that owns every top-level window of Kavelin, which
  // keeps them off the taskbar and the task list of applications.
  HWND Owner = nullptr;
  // The programs the decision prompt has not decided yet; the exit asks
  // before it ends them. Empty until the prompt is part of the program.
  std::function<std::int32_t()> Undecided;
  // Opens the rule manager, or brings it forward when it is open.
  std::function<void()> OpenRuleManager;
  // Open the log viewer "日志" and the settings dialog "设置" (or bring them
  // forward when they are open).
  std::function<void()> OpenLogViewer;
  std::function<void()> OpenSettings;
  // Reads Trust.dat into the rules in memory again when it changed on disk;
  // the main window calls it every few seconds. Set after the braced set-up,
  // only when no thread of its own does it.
  std::function<void()> RefreshRules = {};
  // What to tell the user of Kavelin's own slowness, asked every few seconds
  // and shown in a balloon; empty when nothing.
  std::function<std::string()> TakeNotice = {};
  // Writes the log records that Log.dat did not take when they were decided
  // (another program held it); asked every few seconds.
  std::function<void()> WriteKeptLog = {};
  // Ends every program waiting for a decision, each logged as blocked: the
  // exit's first step once the user agreed to it.
  std::function<void()> EndUndecided = {};
  // Learning mode, switched from the tray menu; none: the menu has no entries for it.
  LearningSwitch* Learning = nullptr;
  // "查看学习结果" (evenWhenEmpty), and the review due when learning mode
  // ends, which opens only when it remembered a program.
  std::function<void(bool evenWhenEmpty)> OpenLearningReview = {};
};

}  // namespace kavelin::app::win32
