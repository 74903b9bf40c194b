#include "app/startup.h"

#include "app/instance_check.h"
#include "app/launch_args.h"
#include "app/main_window_table.h"
#include "common/app_title.h"

namespace kavelin::app {

std::string ProgramDirectoryOf(std::string_view programPath) {
  const std::size_t slash = programPath.find_last_of('\\');
  return std::string(slash == std::string_view::npos ? std::string_view{} : programPath.substr(0, slash));
}

namespace {

// The processes that answer for the name without running this program file;
// nothing when a running Kavelin of this file answers.
std::optional<std::vector<NameHolder>> ForeignHolders(const StartupPlatform& platform, const std::string& ownPath,
                                                      std::uint32_t ownPid) {
  std::vector<std::uint32_t> answering;
  if (!platform.Mutex.AnsweringProcesses(MainWindowForm().ClassName, answering)) answering.clear();
  std::vector<NameHolder> holders;
  for (const std::uint32_t pid : answering) {
    if (pid == ownPid) continue;
    NameHolder holder{pid, {}};
    if (!platform.Processes.QueryImageName(pid, holder.ImagePath)) holder.ImagePath.clear();
    if (SameProgramFile(platform.Files, ownPath, holder.ImagePath)) return std::nullopt;
    holders.push_back(std::move(holder));
  }
  return holders;
}

}  // namespace

std::optional<LaunchState> RunStartup(StartupPlatform platform,
                                      const std::function<void(const std::string&)>& loadSettings) {
  LaunchState state;
  // Known before the name is taken: an elevated copy keeps its name where
  // only administrators reach.
  state.Elevated = platform.Process.Elevated();
  state.OwnPid = platform.Process.Id();
  std::string programPath;
  if (!platform.Module.GetExecutablePath(programPath)) programPath.clear();

  bool alreadyExists = false;
  // A mutex that cannot be created at all does not keep Kavelin from running:
  // only a name held by another copy does.
  if (platform.Mutex.Create(kInstanceMutexName, alreadyExists) && alreadyExists) {
    platform.Mutex.Release();
    const auto holders = ForeignHolders(platform, programPath, state.OwnPid);
    if (!holders) return std::nullopt;  // a running Kavelin: nothing said
    bool outOfReachExists = false;
    if (platform.Mutex.CreateOutOfReach(kInstanceMutexName, state.Elevated, outOfReachExists) && outOfReachExists) {
      platform.Mutex.Release();
      (void)platform.Boxes.Show(nullptr, kNameTakenText, kAppTitle, platform::kMbOk | platform::kMbIconWarning);
      return std::nullopt;
    }
    state.NameHeldText = NameHeldText(*holders);
  }

  // Without the privilege other users' and system processes cannot be held.
  state.DebugPrivilege = platform.Process.EnableDebugPrivilege();
  std::string commandLine;
  if (platform.Process.CommandLine(commandLine)) state.LaunchArgs = NormalizeLaunchArgs(ArgumentsOf(commandLine));
  if (!programPath.empty()) state.ProgramDirectory = ProgramDirectoryOf(programPath);
  state.TrustPath = state.ProgramDirectory + "\\Trust.dat";
  state.LogPath = state.ProgramDirectory + "\\Log.dat";

  loadSettings(state.ProgramDirectory);
  return state;
}

}  // namespace kavelin::app
