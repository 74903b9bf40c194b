#pragma once
// Where "保存日志..." opens its dialog. Left to itself the dialog starts where
// the system picks, which follows the program's current folder and so moves
// with whatever the program and the shell did last ("定位" among them); the
// user expects the folder the log was last saved to, else the documents folder.

#include <string>

#include "platform/file_system.h"
#include "platform/shell_folders.h"

namespace kavelin {

// The known folder of the user's documents.
inline constexpr const char* kDocumentsFolderId = "{FDD39AD0-238F-46AF-ADB4-6C85480369C7}";

// The folder part of a path: "C:\\Logs" of "C:\\Logs\\a.txt", "C:\\" of
// "C:\\a.txt"; empty for a bare name.
[[nodiscard]] std::string FolderOfPath(const std::string& path);

// Lives for the run, so the last folder outlasts the viewer's window.
class SaveFolder {
 public:
  SaveFolder(platform::FileSystem& files, platform::ShellFolders& shellFolders) noexcept
      : files_(files), shellFolders_(shellFolders) {}

  // The folder last saved to while it still exists, else the documents
  // folder; empty when neither is known (the dialog then chooses).
  [[nodiscard]] std::string InitialFolder() const;
  // A file was written at path.
  void Saved(const std::string& path);

 private:
  platform::FileSystem& files_;
  platform::ShellFolders& shellFolders_;
  std::string last_;
};

}  // namespace kavelin
