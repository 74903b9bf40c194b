#pragma once
// Installing Kavelin for all users: the running executable and its files are
// copied into a folder of its own in the system's programs folder, which only
// administrators can change, so that the logon task may start that copy
// elevated. Needs an elevated Kavelin.

#include <array>
#include <string>

#include "platform/path_security.h"

namespace kavelin {

inline constexpr const char* kInstallFolderName = "Kavelin";

// The files that go with the executable: the rules with their SHA-256 and
// signers, the log, the settings and the prompt's sound. Diagnostics,
// crash notes and the hold journal belong to the copy that wrote them.
inline constexpr std::array<const char*, 6> kInstalledFiles = {"Trust.dat", "Sha256.dat", "Signers.dat",
                                                               "Log.dat",   "Set.ini",    "Kavelin.wav"};

struct InstallOutcome {
  bool Done = false;
  std::string Folder;   // %ProgramFiles%\Kavelin
  std::string ExePath;  // the copy of the executable there
  std::string Failed;   // what could not be made or copied, when not Done
};

// Makes the folder (administrators only), then copies the executable and each
// of the files beside it that is there. Run from that very folder, nothing is
// copied: the folder's DACL is set again, and the copy is the running one.
[[nodiscard]] InstallOutcome InstallForAllUsers(platform::InstallFolder& install, const std::string& exePath);

// Whether exePath runs from the folder InstallForAllUsers makes in the
// system's programs folder.
[[nodiscard]] bool RunsInstalledForAllUsers(platform::InstallFolder& install, const std::string& exePath);

}  // namespace kavelin
