#pragma once
// The start-up sequence up to the point where the windows take over.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/instance_mutex.h"
#include "platform/message_box.h"
#include "platform/module_info.h"
#include "platform/own_process.h"

namespace kavelin::app {

inline constexpr const char* kInstanceMutexName = "KavelinMutex_640";
// Shown when the name is taken but no Kavelin answers: something else holds
// it, perhaps to keep Kavelin from starting.
inline constexpr const char* kNameTakenText =
    "另一个程序占用了Kavelin的名称 (KavelinMutex_640)，却没有正在运行的Kavelin应答。\n"
    "它可能想阻止Kavelin启动。Kavelin现在退出，请查明这个程序后再启动Kavelin。";

// Fixed at start-up, read by the rest of the program for the whole run.
struct LaunchState {
  std::string LaunchArgs;        // arguments, trimmed and in lower case
  std::uint32_t OwnPid = 0;      // children of Kavelin are never examined
  std::string ProgramDirectory;  // the folder of Kavelin.exe, no trailing separator
  std::string TrustPath;         // ProgramDirectory + "\Trust.dat"
  std::string LogPath;           // ProgramDirectory + "\Log.dat"
  // An administrator's full token: programs started "as administrator" can
  // be held. Without it they run unheld, and Kavelin says so.
  bool Elevated = false;
  bool DebugPrivilege = false;  // enabled, not merely asked for
};

// The folder part of a program path: everything before its last backslash.
[[nodiscard]] std::string ProgramDirectoryOf(std::string_view programPath);

struct StartupPlatform {
  platform::InstanceMutex& Mutex;
  platform::OwnProcess& Process;
  platform::ModuleInfo& Module;
  platform::MessageBoxes& Boxes;
};

// Takes the single-instance mutex, enables the debug privilege, fixes the
// launch state and loads the settings (loadSettings gets the program
// directory). Returns nothing when the name is taken: the mutex is then given
// back and nothing else has been touched, so the caller ends at once. A
// running Kavelin is left alone without a word; a name held by something
// that does not answer as Kavelin is told first.
[[nodiscard]] std::optional<LaunchState> RunStartup(StartupPlatform platform,
                                                    const std::function<void(const std::string&)>& loadSettings);

}  // namespace kavelin::app
