#pragma once
// The start-up sequence up to the point where the windows take over.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/instance_mutex.h"
#include "platform/module_info.h"
#include "platform/own_process.h"

namespace kavelin::app {

inline constexpr const char* kInstanceMutexName = "KavelinMutex_640";

// Fixed at start-up, read by the rest of the program for the whole run.
struct LaunchState {
  std::string LaunchArgs;        // arguments, trimmed and in lower case
  std::uint32_t OwnPid = 0;      // children of Kavelin are never examined
  std::string ProgramDirectory;  // the folder of Kavelin.exe, no trailing separator
  std::string TrustPath;         // ProgramDirectory + "\Trust.dat"
  std::string LogPath;           // ProgramDirectory + "\Log.dat"
};

// The folder part of a program path: everything before its last backslash.
[[nodiscard]] std::string ProgramDirectoryOf(std::string_view programPath);

struct StartupPlatform {
  platform::InstanceMutex& Mutex;
  platform::OwnProcess& Process;
  platform::ModuleInfo& Module;
};

// Takes the single-instance mutex, enables the debug privilege, fixes the
// launch state and loads the settings (loadSettings gets the program
// directory). Returns nothing when another copy runs: the mutex is then given
// back and nothing else has been touched, so the caller ends at once.
[[nodiscard]] std::optional<LaunchState> RunStartup(StartupPlatform platform,
                                                    const std::function<void(const std::string&)>& loadSettings);

}  // namespace kavelin::app
