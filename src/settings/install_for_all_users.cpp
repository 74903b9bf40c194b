/*
 * Places a copy of the running executable in the machine's programs folder and tells whether a
 * path is that copy. Both build the folder as the programs folder, a backslash and
 * kInstallFolderName, and compare folders with SamePath.
 */
#include "settings/install_for_all_users.h"

namespace kavelin {
namespace {

// Windows compares paths without case.
bool SamePath(const std::string& a, const std::string& b) {
  // Only ASCII letters are folded; any other byte must match exactly, so the two paths are
  // compared byte for byte after A-Z become a-z.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace

bool RunsInstalledForAllUsers(platform::InstallFolder& install, const std::string& exePath) {
  // The folder is everything before the last backslash: C:\Program Files\Kavelin\Kavelin.exe gives
  // C:\Program Files\Kavelin. A path without one is never the install copy.
  const std::size_t slash = exePath.find_last_of('\\');
  std::string programs;
  if (slash == std::string::npos || !install.ProgramsFolder(programs)) return false;
  return SamePath(exePath.substr(0, slash), programs + "\\" + kInstallFolderName);
}

InstallOutcome InstallForAllUsers(platform::InstallFolder& install, const std::string& exePath) {
  InstallOutcome outcome;
  const std::size_t slash = exePath.find_last_of('\\');
  std::string programs;
  // Failed names the executable when neither its folder nor the programs folder could be had.
  if (slash == std::string::npos || !install.ProgramsFolder(programs)) {
    outcome.Failed = exePath;
    return outcome;
  }
  const std::string sourceFolder = exePath.substr(0, slash);
  const std::string exeName = exePath.substr(slash + 1);
  outcome.Folder = programs + "\\" + kInstallFolderName;
  outcome.ExePath = outcome.Folder + "\\" + exeName;
  // The folder is made, with its administrator-only rights, before anything is copied, even when
  // running from it.
  if (!install.MakeAdminOnlyFolder(outcome.Folder)) {
    outcome.Failed = outcome.Folder;
    return outcome;
  }
  // Run from the folder itself, copying the executable onto itself is skipped and the running path
  // is the copy.
  if (SamePath(sourceFolder, outcome.Folder)) {
    outcome.ExePath = exePath;
    outcome.Done = true;
    return outcome;
  }
  // The executable is copied before its files; if it fails, none of them are copied.
  if (!install.CopyReplacing(exePath, outcome.ExePath)) {
    outcome.Failed = outcome.ExePath;
    return outcome;
  }
  for (const char* name : kInstalledFiles) {
    const std::string from = sourceFolder + "\\" + name;
    // A file that is not beside the executable is skipped, not a failure.
    if (!install.Exists(from)) continue;
    if (!install.CopyReplacing(from, outcome.Folder + "\\" + name)) {
      // The first file that fails stops the rest; files copied before it stay in the folder.
      outcome.Failed = from;
      return outcome;
    }
  }
  outcome.Done = true;
  return outcome;
}

}  // namespace kavelin
