#pragma once
// Integrity labels for host tests: the label and standing of each path that
// exists.

#include <map>
#include <string>

#include "platform/integrity_labels.h"

namespace kavelin::platform::fake {

class FakeIntegrityLabels final : public IntegrityLabels {
 public:
  bool Read(const std::string& path, FileLabel& label) noexcept override {
    const auto found = Labels.find(path);
    if (found == Labels.end()) return false;
    label = found->second;
    return true;
  }
  bool RaiseToHigh(const std::string& path) noexcept override {
    const auto found = Labels.find(path);
    if (found == Labels.end() || DenyChanges) return false;
    if (!KeepsLabels) return true;
    found->second = {IntegrityLevel::High, true};
    return true;
  }
  // A path with a label and no standing of its own is Kavelin's: made by an
  // elevated program, no link.
  bool ReadStanding(const std::string& path, FileStanding& standing) noexcept override {
    if (Labels.count(path) == 0) return false;
    const auto found = Standings.find(path);
    standing = found == Standings.end() ? FileStanding{false, true} : found->second;
    return true;
  }
  bool Rename(const std::string& path, const std::string& newPath) noexcept override {
    if (DenyRenames || Labels.count(path) == 0 || Labels.count(newPath) != 0) return false;
    try {
      Labels[newPath] = Labels[path];
      Labels.erase(path);
      if (const auto found = Standings.find(path); found != Standings.end()) {
        Standings[newPath] = found->second;
        Standings.erase(found);
      }
    } catch (...) {
      return false;
    }
    return true;
  }

  std::map<std::string, FileLabel> Labels;  // every path that exists
  std::map<std::string, FileStanding> Standings;
  bool DenyChanges = false;
  bool DenyRenames = false;
  bool KeepsLabels = true;  // false: a volume without access lists (FAT)
};

}  // namespace kavelin::platform::fake
