#include "rules/trusted_update.h"

#include <string_view>

namespace kavelin {

namespace {

// The path as the system compares file names: ASCII case aside, every
// character counts. "Tool.exe " and "Tool.exe." name other files than
// "Tool.exe", so another program's file there is no update of a trusted one.
std::string PathKey(std::string_view path) {
  std::string key(path);
  for (char& c : key) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return key;
}

}  // namespace

std::optional<ReplacedTrust> FindReplacedTrust(const std::vector<RuleRecord>& rules, const std::string& imagePath,
                                               const std::string& imageHash) {
  const std::string key = PathKey(imagePath);
  if (key.empty() || imageHash.empty()) return std::nullopt;
  for (std::size_t i = 0; i < rules.size(); ++i) {
    const RuleRecord& rule = rules[i];
    if (rule.Kind != static_cast<std::int32_t>(RuleKind::TrustedProgram)) continue;
    if (PathKey(rule.Path.Read()) != key || rule.Hash.Read() == imageHash) continue;
    return ReplacedTrust{static_cast<std::int32_t>(i + 1), rule};
  }
  return std::nullopt;
}

std::string UpdateNote(const std::optional<KeptSigner>& before, const std::optional<platform::Signature>& now) {
  std::string note = kTrustedFileChanged;
  if (!before || !now) return note;
  switch (now->State) {
    case platform::SignatureState::NotSigned: return note + kNoLongerSigned;
    case platform::SignatureState::Valid: break;
    default: return note + kSignatureNowInvalid;
  }
  if (before->Key.empty() || now->SignerKey.empty()) return note;  // no key to compare
  if (before->Key == now->SignerKey) return note + kSameSigner;
  return note + kOtherSigner + before->Name + ")";
}

}  // namespace kavelin
