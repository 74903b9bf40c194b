#pragma once
// Trust.dat: the rules, as records of 296 bytes. The file is read-only between
// writes; every operation opens it, works and closes it, nothing is cached.
// The watch thread looks rules up while the window thread adds and deletes
// them: one store serves both, one operation at a time, so a lookup never
// sees a delete half done.

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "rules/rule_record.h"

namespace kavelin {

class RuleStore {
 public:
  RuleStore(platform::FileSystem& files, std::string trustPath);

  // Appends the rule just past the last whole record, hashing the file at Path
  // first when a trust rule has no hash (an unreadable file leaves the hash
  // blank, and a blank hash never matches). True when the record was written.
  bool AppendRule(RuleRecord rule) noexcept;
  // True when Trust.dat holds a rule matching the query (by hash for kinds 0
  // and 1, by path without regard to case and surrounding spaces for bans).
  // A missing Trust.dat is created empty.
  [[nodiscard]] bool FindRule(const RuleRecord& query) noexcept;
  // Removes record dwIndex (from 1), moving the later ones up. False when the
  // file is missing, dwIndex is no record of it, or on error; a failed delete
  // leaves the file as it was.
  [[nodiscard]] bool DeleteTrust(std::int32_t dwIndex) noexcept;
  // Every whole record, in file order (record n at n - 1). False when the file
  // cannot be read; rules is untouched then. A missing file is not created.
  [[nodiscard]] bool ReadRules(std::vector<RuleRecord>& rules) noexcept;

  [[nodiscard]] const std::string& TrustPath() const noexcept { return trustPath_; }

 private:
  bool RemoveRecord(platform::File& file, std::int64_t index);

  platform::FileSystem& files_;
  std::string trustPath_;
  std::mutex mutex_;
};

// Cuts or extends the file at strFilePath to dwFileSize bytes; true on success.
[[nodiscard]] bool SetFileSize(platform::FileSystem& files, const std::string& strFilePath,
                               std::uint64_t dwFileSize) noexcept;

}  // namespace kavelin
