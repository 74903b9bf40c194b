/*
 * Turns the shell's UserAssist value names into program paths. Each name is rotated back, loses a
 * leading prefix and has a leading known-folder GUID replaced by its folder. It is then kept only
 * if it looks like a program path on a drive that is not removable or a CD, exists as a file and
 * was not listed before.
 */
#include "rules/recent_programs.h"

#include <algorithm>
#include <memory>
#include <unordered_set>

namespace kavelin {

namespace {

// Folds only A to Z; other bytes, non-ASCII ones included, stay, so the duplicate check ignores
// case for Latin letters only.
std::string LowerAscii(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

}  // namespace

std::string Rot13(std::string_view text) {
  std::string rotated(text);
  for (char& c : rotated) {
    // The rotation is its own inverse: A to M move up 13 and N to Z move down 13, so 'A' becomes
    // 'N' and 'N' becomes 'A'.
    if ((c >= 'A' && c <= 'M') || (c >= 'a' && c <= 'm')) {
      c = static_cast<char>(c + 13);
    } else if ((c >= 'N' && c <= 'Z') || (c >= 'n' && c <= 'z')) {
      c = static_cast<char>(c - 13);
    }
  }
  return rotated;
}

bool IsProgramPath(std::string_view text) noexcept {
  // Needs ":\" at positions 1 and 2 and at least four characters, which also keeps the substr
  // calls in range; "C:\a.EXE" has the tail ".exe" once lowered and passes.
  if (text.size() < 4 || text.substr(1, 2) != ":\\") return false;
  try {
    const std::string last = LowerAscii(std::string(text.substr(text.size() - 4)));
    return last == ".exe" || last == ".com" || last == ".scr";
  } catch (...) {
    return false;
  }
}

bool IsExistingFile(platform::FileSystem& files, const std::string& path) noexcept {
  std::uint32_t attributes = 0;
  return files.GetAttributes(path, attributes) && (attributes & platform::kAttributeDirectory) == 0;
}

std::string DecodeUserAssistName(std::string_view name, platform::ShellFolders& folders) {
  std::string text = Rot13(name);
  // "UEME_RUNPATH:C:\a.exe" loses its prefix; "C:\a.exe" keeps its drive.
  if (const auto colon = text.find(':'); colon != std::string::npos && colon > 1) text.erase(0, colon + 1);
  if (!text.empty() && text.front() == '{') {
    if (const auto close = text.find('}'); close != std::string::npos) {
      std::string folder;
      // When the GUID names no known folder the text stays as it is, and IsProgramPath then
      // rejects it because it does not start with a drive.
      if (folders.KnownFolderPath(text.substr(0, close + 1), folder)) text = folder + text.substr(close + 1);
    }
  }
  return text;
}

std::vector<std::string> EnumRecentPrograms(platform::Registry& registry, platform::FileSystem& files,
                                            platform::ShellFolders& folders) {
  std::vector<std::string> programs;
  std::unordered_set<std::string> listed;
  for (const char* keyPath : {kUserAssistEarlyKey, kUserAssistProgramsKey}) {
    std::unique_ptr<platform::RegistryKey> key;
    std::vector<std::string> names;
    if (registry.OpenKeyToRead(platform::RegistryRoot::CurrentUser, keyPath, key) != platform::kRegistrySuccess ||
        key->ValueNames(names) != platform::kRegistrySuccess) {
      continue;  // a key missing or unreadable lists nothing
    }
    for (const auto& name : names) {
      std::string path = DecodeUserAssistName(name, folders);
      if (!IsProgramPath(path)) continue;
      // A program on a disk that comes and goes is no program of this machine.
      const platform::DriveKind drive = folders.DriveKindOf(path);
      if (drive == platform::DriveKind::Removable || drive == platform::DriveKind::CdRom) continue;
      if (!IsExistingFile(files, path)) continue;
      // The set holds lowered paths, so the first spelling met is listed and later ones that
      // differ only in case are dropped; the early key is read first, so its spelling wins.
      if (!listed.insert(LowerAscii(path)).second) continue;
      programs.push_back(std::move(path));
    }
  }
  return programs;
}

}  // namespace kavelin
