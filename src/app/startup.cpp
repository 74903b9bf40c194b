#include "app/startup.h"

#include "app/launch_args.h"
#include "app/main_window_table.h"
#include "common/app_title.h"

namespace kavelin::app {

std::string ProgramDirectoryOf(std::string_view programPath) {
  const std::size_t slash = programPath.find_last_of('\\');
  return std::string(slash == std::string_view::npos ? std::string_view{} : programPath.substr(0, slash));
}

std::optional<LaunchState> RunStartup(StartupPlatform platform,
                                      const std::function<void(const std::string&)>& loadSettings) {
  bool alreadyExists = false;
  // A mutex that cannot be created at all does not keep Kavelin from running:
  // only a name held by another copy does.
  if (platform.Mutex.Create(kInstanceMutexName, alreadyExists) && alreadyExists) {
    platform.Mutex.Release();
    if (!platform.Mutex.HolderAnswers(MainWindowForm().ClassName)) {
      (void)platform.Boxes.Show(nullptr, kNameTakenText, kAppTitle, platform::kMbOk | platform::kMbIconWarning);
    }
    return std::nullopt;
  }

  LaunchState state;
  // Without the privilege other users' and system processes cannot be held.
  state.DebugPrivilege = platform.Process.EnableDebugPrivilege();
  state.Elevated = platform.Process.Elevated();
  std::string commandLine;
  if (platform.Process.CommandLine(commandLine)) state.LaunchArgs = NormalizeLaunchArgs(ArgumentsOf(commandLine));
  state.OwnPid = platform.Process.Id();
  std::string programPath;
  if (platform.Module.GetExecutablePath(programPath)) state.ProgramDirectory = ProgramDirectoryOf(programPath);
  state.TrustPath = state.ProgramDirectory + "\\Trust.dat";
  state.LogPath = state.ProgramDirectory + "\\Log.dat";

  loadSettings(state.ProgramDirectory);
  return state;
}

}  // namespace kavelin::app
