#include "app/own_files_guard.h"

#include <algorithm>

namespace kavelin::app {

namespace {

// Names tried for one file set aside before Kavelin gives up on it.
constexpr int kSetAsideNames = 20;

bool WritableFromBelow(const platform::FileLabel& label) noexcept {
  return label.Level < platform::IntegrityLevel::High || !label.NoWriteUp;
}

// A new name beside the file; an old one set aside earlier is kept too.
bool SetAside(platform::IntegrityLabels& labels, const std::string& path, std::string& newPath) {
  for (int n = 1; n <= kSetAsideNames; ++n) {
    std::string candidate = path + ".foreign" + (n == 1 ? std::string() : std::to_string(n));
    if (labels.Rename(path, candidate)) {
      newPath = std::move(candidate);
      return true;
    }
  }
  return false;
}

}  // namespace

std::vector<std::string> OwnFilePaths(const std::string& programDirectory) {
  // Sha256.dat and Learned.dat are written whole under .new and then put in
  // place: the new one is Kavelin's own file as much as the one it replaces.
  return {programDirectory + "\\Trust.dat",      programDirectory + "\\Log.dat",
          programDirectory + "\\Set.ini",        programDirectory + "\\Hold.dat",
          programDirectory + "\\Signers.dat",    programDirectory + "\\Sha256.dat",
          programDirectory + "\\Sha256.dat.new", programDirectory + "\\Diagnostics.txt",
          programDirectory + "\\Learned.dat",    programDirectory + "\\Learned.dat.new"};
}

OwnFilesGuarded GuardOwnFiles(platform::IntegrityLabels& labels, const std::string& programDirectory) {
  OwnFilesGuarded guarded;
  const std::string trustPath = programDirectory + "\\Trust.dat";
  for (const std::string& path : OwnFilePaths(programDirectory)) {
    platform::FileStanding standing;
    if (labels.ReadStanding(path, standing) && (standing.ReparsePoint || !standing.OwnedByAdministrators)) {
      std::string newPath;
      if (SetAside(labels, path, newPath)) {
        guarded.SetAside.push_back({path, std::move(newPath)});
      } else {
        guarded.Untrusted.push_back(path);
      }
      continue;  // made anew when Kavelin needs it
    }
    platform::FileLabel label;
    if (!labels.Read(path, label) || !WritableFromBelow(label)) continue;
    // Read back: a volume without access lists (FAT, exFAT) takes the call
    // and keeps nothing. Such a file stays writable from below, and saying
    // so at every start would change nothing.
    platform::FileLabel now;
    if (!labels.RaiseToHigh(path) || !labels.Read(path, now) || WritableFromBelow(now)) {
      guarded.NotLabelled.push_back(path);
      continue;
    }
    if (path == trustPath) guarded.TrustWasWritableFromBelow = true;
  }
  return guarded;
}

std::string SetAsideText(const std::vector<SetAsideFile>& setAside) {
  std::string text =
      "Kavelin的以下文件不是以管理员身份运行的程序创建的，或是指向别处的链接，可能是其它程序放的。"
      "Kavelin没有读取它们，已改名保留，并重新创建自己的文件:\n";
  for (const SetAsideFile& file : setAside) text += file.Path + "  ->  " + file.NewPath + "\n";
  text += "如果其中有您的规则或设置，请在确认来历后再用。";
  return text;
}

}  // namespace kavelin::app
