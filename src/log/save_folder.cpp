/*
 * Works out the folder the save dialog starts in. FolderOfPath cuts a path at its last slash or
 * backslash, Saved keeps that folder, and InitialFolder prefers it while it exists, then the
 * documents known folder.
 */
#include "log/save_folder.h"

#include "common/file_exists.h"

namespace kavelin {

std::string FolderOfPath(const std::string& path) {
  const std::size_t slash = path.find_last_of("\\/");
  if (slash == std::string::npos) return {};
  std::string folder = path.substr(0, slash);
  // "C:" alone names the drive's current folder, not its root.
  if (folder.size() == 2 && folder[1] == ':') folder += '\\';
  return folder;
}

std::string SaveFolder::InitialFolder() const {
  if (!last_.empty() && FolderExists(files_, last_)) return last_;
  std::string documents;
  if (shellFolders_.KnownFolderPath(kDocumentsFolderId, documents)) return documents;
  return {};
}

void SaveFolder::Saved(const std::string& path) {
  std::string folder = FolderOfPath(path);
  if (!folder.empty()) last_ = std::move(folder);
}

}  // namespace kavelin
