/*
 * Turns the values of the policy key and its three subkeys into a Policy for one scope. It then
 * answers whether that policy bans a path or vouches for hashes. A Parser records a rule for each
 * valid value and a PolicyProblem for each invalid one. ReadPolicy reads both scopes from the
 * registry, parses each and merges them: machine settings win, the two flags are ORed, and the
 * rules and problems of both are kept, the machine's first. Hashes are held in upper case; ban
 * paths compare lower-cased after spaces are trimmed.
 */
#include "rules/policy_rules.h"

#include <algorithm>
#include <cctype>

namespace kavelin {
namespace {

using platform::PolicyValue;
using platform::PolicyValueType;

constexpr std::size_t kMd5Digits = 32;
constexpr std::size_t kSha256Digits = 64;

// Trims spaces only, not tabs. "  x  " gives "x", and text of only spaces gives an empty string.
std::string Trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

std::string Lower(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

std::string Upper(std::string_view text) {
  std::string upper(text);
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return upper;
}

bool IsHex(std::string_view text, std::size_t digits) noexcept {
  return text.size() == digits &&
         std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isxdigit(c) != 0; });
}

bool IsText(const PolicyValue& value) noexcept {
  return value.Type == PolicyValueType::String || value.Type == PolicyValueType::ExpandString;
}

// A %NAME% left after expansion: a variable not set for this user.
bool NamesUnsetVariable(std::string_view path) noexcept {
  const auto open = path.find('%');
  if (open == std::string_view::npos) return false;
  const auto close = path.find('%', open + 1);
  return close != std::string_view::npos && close > open + 1;
}

// All its methods add to one Policy. An invalid value adds a problem naming this scope's key and
// the value, and adds no rule.
class Parser {
 public:
  Parser(PolicyScope scope, Policy& policy, const ExpandEnvironment& expand)
      : scope_(scope), policy_(policy), expand_(expand) {}

  // Returns void, so callers write "return Problem(...)" to report and stop in one step.
  void Problem(std::string_view subkey, const PolicyValue& value, std::string why) {
    policy_.Problems.push_back({scope_, PolicyKeyName(scope_, subkey), value.Name, std::move(why)});
  }

  void Trust(RuleKind kind, std::string_view subkey, const PolicyValue& value) {
    if (!IsText(value)) return Problem(subkey, value, "not a string value (REG_SZ)");
    const std::string data = Trimmed(value.Text);
    if (data.empty()) return Problem(subkey, value, "empty: no MD5");
    // The first 32 characters are taken as the MD5. A 40-digit value fails below because its 33rd
    // character is not a space.
    const std::string_view md5 = std::string_view(data).substr(0, std::min(data.size(), kMd5Digits));
    std::string_view sha256;
    if (data.size() > kMd5Digits) {
      if (data[kMd5Digits] != ' ') return Problem(subkey, value, "not an MD5 of 32 hexadecimal digits");
      sha256 = std::string_view(data).substr(kMd5Digits + 1);
      // Any number of spaces between the two hashes is skipped. Trailing spaces cannot occur
      // because data was trimmed.
      sha256.remove_prefix(std::min(sha256.find_first_not_of(' '), sha256.size()));
    }
    if (!IsHex(md5, kMd5Digits)) return Problem(subkey, value, "not an MD5 of 32 hexadecimal digits");
    if (data.size() > kMd5Digits && !IsHex(sha256, kSha256Digits)) {
      return Problem(subkey, value, "the text after the MD5 is not a SHA-256 of 64 hexadecimal digits");
    }
    PolicyRule rule;
    rule.Kind = kind;
    rule.Scope = scope_;
    rule.Label = value.Name;
    rule.Md5 = Upper(md5);
    // An empty SHA-256 stays empty, and such a rule then matches on its MD5 alone in Vouches.
    rule.Sha256 = Upper(sha256);
    policy_.Rules.push_back(std::move(rule));
  }

  void Ban(const PolicyValue& value) {
    if (!IsText(value)) return Problem(kBannedProgramsKey, value, "not a string value (REG_SZ)");
    const std::string data = Trimmed(value.Text);
    if (data.empty()) return Problem(kBannedProgramsKey, value, "empty: no path");
    std::string path = data;
    // Only data containing a percent sign is expanded. Without an expander, or when expansion
    // fails, the value is rejected.
    if (data.find('%') != std::string::npos) {
      if (!expand_ || !expand_(data, path)) return Problem(kBannedProgramsKey, value, "cannot expand the path");
      path = Trimmed(path);
      // A name such as "%UNSET%\a.exe" that expansion leaves in place is rejected rather than
      // banned by its literal text.
      if (NamesUnsetVariable(path)) {
        return Problem(kBannedProgramsKey, value, "names an environment variable not set for this user");
      }
    }
    if (path.empty()) return Problem(kBannedProgramsKey, value, "empty: no path");
    PolicyRule rule;
    rule.Kind = RuleKind::BannedProgram;
    rule.Scope = scope_;
    rule.Label = value.Name;
    rule.Path = std::move(path);
    policy_.Rules.push_back(std::move(rule));
  }

  // Names are matched without regard to case against the two flag names and the known settings. An
  // unknown name is reported before its type is checked. The flags are true for any non-zero
  // number.
  void KeyValue(const PolicyValue& value) {
    const bool locked = Lower(value.Name) == Lower(kProtectionLockedValue);
    const bool ignored = Lower(value.Name) == Lower(kLocalRulesIgnoredValue);
    const std::string_view setting = PolicySettingName(value.Name);
    if (!locked && !ignored && setting.empty()) return Problem({}, value, "not a value Kavelin reads");
    if (value.Type != PolicyValueType::Dword) return Problem({}, value, "not a number value (REG_DWORD)");
    if (locked) {
      policy_.ProtectionLocked = value.Number != 0;
    } else if (ignored) {
      policy_.LocalRulesIgnored = value.Number != 0;
    } else {
      policy_.Settings[std::string(setting)] = static_cast<std::int32_t>(value.Number);
    }
  }

 private:
  PolicyScope scope_;
  Policy& policy_;
  const ExpandEnvironment& expand_;
};

}  // namespace

// Both sides are trimmed and lower-cased. An empty or all-space path never counts as banned.
bool Policy::Bans(std::string_view path) const {
  const std::string wanted = Lower(Trimmed(path));
  if (wanted.empty()) return false;
  return std::any_of(Rules.begin(), Rules.end(), [&wanted](const PolicyRule& rule) {
    return rule.Kind == RuleKind::BannedProgram && Lower(rule.Path) == wanted;
  });
}

// A rule without a SHA-256 matches on its MD5 alone. A rule with one also needs an equal SHA-256,
// so hashes with an empty SHA-256 match only rules without one. The banned kind never vouches.
bool Policy::Vouches(RuleKind kind, const FileHashes& hashes) const {
  if (hashes.Md5.empty()) return false;
  const std::string md5 = Upper(hashes.Md5);
  const std::string sha256 = Upper(hashes.Sha256);
  return std::any_of(Rules.begin(), Rules.end(), [&](const PolicyRule& rule) {
    return rule.Kind == kind && kind != RuleKind::BannedProgram && rule.Md5 == md5 &&
           (rule.Sha256.empty() || rule.Sha256 == sha256);
  });
}

// Trust kinds compare the MD5 only, ignoring any SHA-256. Every other kind is treated as a ban and
// looked up by path.
bool Policy::Holds(const RuleRecord& query) const {
  const auto kind = static_cast<RuleKind>(query.Kind);
  if (kind != RuleKind::TrustedProgram && kind != RuleKind::TrustedParent) return Bans(query.Path.Read());
  const std::string md5 = Upper(query.Hash.Read());
  if (md5.empty()) return false;
  return std::any_of(Rules.begin(), Rules.end(),
                     [&](const PolicyRule& rule) { return rule.Kind == kind && rule.Md5 == md5; });
}

// Values are handled in this order: key values, then trusted programs, trusted parents and bans.
// Problems appear in the same order.
Policy ParsePolicy(PolicyScope scope, const PolicyKeyValues& values, const ExpandEnvironment& expand) {
  Policy policy;
  Parser parser(scope, policy, expand);
  for (const PolicyValue& value : values.Key) parser.KeyValue(value);
  for (const PolicyValue& value : values.TrustedPrograms) {
    parser.Trust(RuleKind::TrustedProgram, kTrustedProgramsKey, value);
  }
  for (const PolicyValue& value : values.TrustedParents) {
    parser.Trust(RuleKind::TrustedParent, kTrustedParentsKey, value);
  }
  for (const PolicyValue& value : values.BannedPrograms) parser.Ban(value);
  return policy;
}

Policy MergePolicy(Policy machine, Policy user) {
  Policy merged = std::move(machine);
  for (PolicyRule& rule : user.Rules) merged.Rules.push_back(std::move(rule));
  // emplace leaves an existing name alone, so a setting given in both scopes keeps the machine's
  // number.
  for (auto& [name, value] : user.Settings) merged.Settings.emplace(name, value);  // the machine's stays
  merged.ProtectionLocked = merged.ProtectionLocked || user.ProtectionLocked;
  merged.LocalRulesIgnored = merged.LocalRulesIgnored || user.LocalRulesIgnored;
  for (PolicyProblem& problem : user.Problems) merged.Problems.push_back(std::move(problem));
  return merged;
}

// Short root names for messages, where PolicyRegPath uses the full ones a .reg file needs.
std::string PolicyKeyName(PolicyScope scope, std::string_view subkey) {
  std::string name = scope == PolicyScope::Machine ? "HKLM\\" : "HKCU\\";
  name += kPolicyKeyPath;
  if (!subkey.empty()) {
    name += '\\';
    name += subkey;
  }
  return name;
}

Policy ReadPolicy(platform::PolicyRegistry& registry) {
  const auto readScope = [&registry](PolicyScope scope) {
    const auto root =
        scope == PolicyScope::Machine ? platform::RegistryRoot::LocalMachine : platform::RegistryRoot::CurrentUser;
    PolicyKeyValues values;
    std::vector<PolicyProblem> unread;
    const auto read = [&](std::string_view subkey, std::vector<PolicyValue>& into) {
      std::string path = kPolicyKeyPath;
      if (!subkey.empty()) {
        path += '\\';
        path += subkey;
      }
      const platform::RegistryStatus status = registry.ReadValues(root, path, into);
      // A missing key is no problem and just gives no values. Any other failure is recorded with
      // its status number.
      if (status != platform::kRegistrySuccess && status != platform::kRegistryNotFound) {
        unread.push_back(
            {scope, PolicyKeyName(scope, subkey), {}, "cannot read the key: error " + std::to_string(status)});
      }
    };
    read({}, values.Key);
    read(kTrustedProgramsKey, values.TrustedPrograms);
    read(kTrustedParentsKey, values.TrustedParents);
    read(kBannedProgramsKey, values.BannedPrograms);
    Policy policy = ParsePolicy(scope, values, [&registry](const std::string& text, std::string& expanded) {
      return registry.ExpandEnvironment(text, expanded);
    });
    // Read failures go before the parse problems of the same scope.
    policy.Problems.insert(policy.Problems.begin(), unread.begin(), unread.end());
    return policy;
  };
  return MergePolicy(readScope(PolicyScope::Machine), readScope(PolicyScope::User));
}

}  // namespace kavelin
