#pragma once
// The start-up sequence up to the point where the windows take over.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "platform/instance_mutex.h"
#include "platform/message_box.h"
#include "platform/module_info.h"
#include "platform/own_process.h"
#include "platform/processes.h"

namespace kavelin::app {

inline constexpr const char* kInstanceMutexName = "KavelinMutex_640";
// Shown when the name is taken, and so is the form of it that only a copy
// with Kavelin's own rights can take, yet no Kavelin answers.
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
  // Only administrators can change Kavelin's file and the folders above it;
  // judged only when elevated, where it matters: anyone else could put their
  // own program in Kavelin's place, to be started with its rights.
  bool AdminOnlyFolder = true;
  bool DebugPrivilege = false;  // enabled, not merely asked for
  // Another program held Kavelin's name: who, told once protection runs;
  // empty when the name was free.
  std::string NameHeldText;
};

// The folder part of a program path: everything before its last backslash.
[[nodiscard]] std::string ProgramDirectoryOf(std::string_view programPath);

struct StartupPlatform {
  platform::InstanceMutex& Mutex;
  platform::OwnProcess& Process;
  platform::ModuleInfo& Module;
  platform::MessageBoxes& Boxes;
  platform::FileSystem& Files;  // the program files of whatever answers for the name
  platform::Processes& Processes;
};

// Takes the single-instance mutex, enables the debug privilege, fixes the
// launch state and loads the settings (loadSettings gets the program
// directory). Returns nothing when a running Kavelin answers for the name: a
// process of this very program file (SameProgramFile); the mutex is then
// given back and nothing else has been touched, so the caller ends at once,
// without a word. A name held by anything else does not stop Kavelin: it
// takes the form of its name that the holder cannot take
// (InstanceMutex::CreateOutOfReach) and runs, and NameHeldText says who held
// it. Only when that form is held too (by a copy with Kavelin's rights) it
// ends, after saying so.
[[nodiscard]] std::optional<LaunchState> RunStartup(StartupPlatform platform,
                                                    const std::function<void(const std::string&)>& loadSettings);

}  // namespace kavelin::app
