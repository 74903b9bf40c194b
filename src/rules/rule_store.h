#pragma once
// Trust.dat: the rules, as records of 296 bytes. The file is read-only between
// writes; every operation opens it, works and closes it, nothing is cached.

#include <cstdint>
#include <string>

#include "platform/file_system.h"
#include "rules/rule_record.h"

namespace kavelin {

class RuleStore {
 public:
  RuleStore(platform::FileSystem& files, std::string trustPath);

  // Appends the rule, hashing the file at Path first when a trust rule has no hash.
  void AppendRule(RuleRecord rule) noexcept;
  // True when Trust.dat holds a rule matching the query (by hash for kinds 0
  // and 1, by path without regard to case and surrounding spaces for bans).
  [[nodiscard]] bool FindRule(const RuleRecord& query) noexcept;
  // Removes record dwIndex (from 1); false when the file is missing or on error.
  [[nodiscard]] bool DeleteTrust(std::int32_t dwIndex) noexcept;

  [[nodiscard]] const std::string& TrustPath() const noexcept { return trustPath_; }

 private:
  platform::FileSystem& files_;
  std::string trustPath_;
};

// Cuts or extends the file at strFilePath to dwFileSize bytes; true on success.
[[nodiscard]] bool SetFileSize(platform::FileSystem& files, const std::string& strFilePath,
                               std::uint64_t dwFileSize) noexcept;

}  // namespace kavelin
