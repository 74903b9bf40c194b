#pragma once
// A program asked about whose path is that of a "trusted program" rule with
// another hash: the file that was trusted has been replaced at its place, as
// an update does (or anything else that writes there).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/signatures.h"
#include "rules/rule_record.h"
#include "rules/signer_book.h"

namespace kavelin {

inline constexpr const char* kTrustedFileChanged = "此程序的文件已改变 (以前受信任)";
inline constexpr const char* kSameSigner = ", 签名者与以前相同";
inline constexpr const char* kOtherSigner = ", 签名者与以前不同 (以前: ";
inline constexpr const char* kNoLongerSigned = ", 以前有签名, 现在没有签名";
inline constexpr const char* kSignatureNowInvalid = ", 以前有签名, 现在签名无效";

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

// The note under the program: that it was trusted, and what became of the
// signature the trusted file had (before: kept only for a valid one). The
// signer is the same only when a valid signature is made with the very key
// kept for the trusted file; a record kept without a key proves nothing
// either way, and a name alone never counts. now is nullopt while the new
// file's signature is not known (being checked, or unreadable).
[[nodiscard]] std::string UpdateNote(const std::optional<KeptSigner>& before,
                                     const std::optional<platform::Signature>& now);

}  // namespace kavelin
