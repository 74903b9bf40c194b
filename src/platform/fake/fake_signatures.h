#pragma once
// Signatures for host tests: the result for each path, and the paths asked.

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/signatures.h"

namespace kavelin::platform::fake {

class FakeSignatures final : public Signatures {
 public:
  bool Check(const std::string& path, Signature& signature) noexcept override {
    const std::lock_guard lock(mutex_);
    try {
      Asked.push_back(path);
    } catch (...) {
      return false;
    }
    const auto found = Files.find(path);
    if (found == Files.end()) return false;
    signature = found->second;
    return true;
  }

  // By the path, as Check: the fake knows signatures by path only, and the
  // file's identity is its caller's to check.
  bool CheckOpen(File& /*file*/, const std::string& path, Signature& signature) noexcept override {
    return Check(path, signature);
  }

  // Set before the checks start; read under the lock afterwards.
  std::map<std::string, Signature> Files;
  std::vector<std::string> Asked;

 private:
  std::mutex mutex_;
};

}  // namespace kavelin::platform::fake
