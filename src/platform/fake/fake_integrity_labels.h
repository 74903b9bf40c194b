#pragma once
// Integrity labels for host tests: the label of each path that exists.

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

  std::map<std::string, FileLabel> Labels;
  bool DenyChanges = false;
  bool KeepsLabels = true;  // false: a volume without access lists (FAT)
};

}  // namespace kavelin::platform::fake
