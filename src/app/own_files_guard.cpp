#include "app/own_files_guard.h"

namespace kavelin::app {

namespace {
bool WritableFromBelow(const platform::FileLabel& label) noexcept {
  return label.Level < platform::IntegrityLevel::High || !label.NoWriteUp;
}
}  // namespace

std::vector<std::string> OwnFilePaths(const std::string& programDirectory) {
  return {programDirectory + "\\Trust.dat", programDirectory + "\\Log.dat",     programDirectory + "\\Set.ini",
          programDirectory + "\\Hold.dat",  programDirectory + "\\Signers.dat", programDirectory + "\\Diagnostics.txt"};
}

OwnFilesGuarded GuardOwnFiles(platform::IntegrityLabels& labels, const std::string& programDirectory) {
  OwnFilesGuarded guarded;
  const std::string trustPath = programDirectory + "\\Trust.dat";
  for (const std::string& path : OwnFilePaths(programDirectory)) {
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

}  // namespace kavelin::app
