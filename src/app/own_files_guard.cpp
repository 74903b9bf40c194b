#include "app/own_files_guard.h"

namespace kavelin::app {

namespace {
bool WritableFromBelow(const platform::FileLabel& label) noexcept {
  return label.Level < platform::IntegrityLevel::High || !label.NoWriteUp;
}
}  // namespace

std::vector<std::string> OwnFilePaths(const std::string& programDirectory) {
  return {programDirectory + "\\Trust.dat", programDirectory + "\\Log.dat", programDirectory + "\\Set.ini",
          programDirectory + "\\Hold.dat"};
}

OwnFilesGuarded GuardOwnFiles(platform::IntegrityLabels& labels, const std::string& programDirectory) {
  OwnFilesGuarded guarded;
  const std::string trustPath = programDirectory + "\\Trust.dat";
  for (const std::string& path : OwnFilePaths(programDirectory)) {
    platform::FileLabel label;
    if (!labels.Read(path, label) || !WritableFromBelow(label)) continue;
    if (path == trustPath) guarded.TrustWasWritableFromBelow = true;
    if (!labels.RaiseToHigh(path)) guarded.NotLabelled.push_back(path);
  }
  return guarded;
}

}  // namespace kavelin::app
