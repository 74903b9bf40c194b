#pragma once
// A program asked about whose path is that of a "trusted program" rule with
// another hash: the file that was trusted has been replaced at its place, as
// an update does (or anything else that writes there).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "rules/rule_record.h"

namespace kavelin {

inline constexpr const char* kTrustedFileChanged = "此程序的文件已改变 (以前受信任)";
inline constexpr const char* kSameSigner = ", 签名者与以前相同";
inline constexpr const char* kOtherSigner = ", 签名者与以前不同 (以前: ";

struct ReplacedTrust {
  std::int32_t RecordNumber = 0;  // from 1, as the rule manager numbers them
  RuleRecord Rule;                // as it stands in Trust.dat
};

// The first "trusted program" rule for imagePath (compared as the system
// compares file names: without regard to ASCII case, but a trailing space or
// dot is another file) whose hash is not imageHash. Parent rules and bans
// never count.
[[nodiscard]] std::optional<ReplacedTrust> FindReplacedTrust(const std::vector<RuleRecord>& rules,
                                                             const std::string& imagePath,
                                                             const std::string& imageHash);

// The note under the program: that it was trusted, and whether the signer is
// the one the trusted file had where both are known.
[[nodiscard]] std::string UpdateNote(const std::optional<std::string>& oldSigner,
                                     const std::optional<std::string>& newSigner);

}  // namespace kavelin
