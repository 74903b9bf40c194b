#pragma once
// Rules and settings an administrator gives by Group Policy, read from
// HKLM\Software\Policies\Kavelin (the machine's) and
// HKCU\Software\Policies\Kavelin (the user's):
//
//   TrustedPrograms, TrustedParents  REG_SZ values: name a label, data the
//                                    file's MD5 (32 hex digits), optionally a
//                                    space and its SHA-256 (64); vouch as
//                                    Trust.dat's kinds 0 and 1 do
//   BannedPrograms                   REG_SZ or REG_EXPAND_SZ values: name a
//                                    label, data a path (%VARIABLES% expanded
//                                    for the user Kavelin runs as); banned as
//                                    Trust.dat's kind 2 is, by the watch
//   the key's DWORD values           ProtectionLocked, LocalRulesIgnored and
//                                    the settings of kPolicySettingNames
//
// Both keys count: their rules add up, and where both set a DWORD value the
// machine's wins, as computer policy wins over user policy elsewhere in
// Windows. A value that is not of this form is skipped and listed among the
// problems, never fatal. Nothing here touches the system: the values come
// as read, so every case can be tried from a table.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "facts/file_facts.h"
#include "platform/policy_registry.h"
#include "rules/rule_record.h"
#include "settings/policy_settings.h"

namespace kavelin {

inline constexpr const char* kPolicyKeyPath = "Software\\Policies\\Kavelin";
inline constexpr std::string_view kTrustedProgramsKey = "TrustedPrograms";
inline constexpr std::string_view kTrustedParentsKey = "TrustedParents";
inline constexpr std::string_view kBannedProgramsKey = "BannedPrograms";
inline constexpr std::string_view kProtectionLockedValue = "ProtectionLocked";
inline constexpr std::string_view kLocalRulesIgnoredValue = "LocalRulesIgnored";

enum class PolicyScope : std::uint8_t { Machine, User };

struct PolicyRule {
  RuleKind Kind = RuleKind::TrustedProgram;
  PolicyScope Scope = PolicyScope::Machine;
  std::string Label;   // the value's name
  std::string Md5;     // trust rules: 32 upper-case hex digits
  std::string Sha256;  // trust rules: 64 upper-case hex digits, or empty when the value gives none
  std::string Path;    // bans: the path, expanded

  friend bool operator==(const PolicyRule&, const PolicyRule&) = default;
};

// A value skipped, for the diagnostics.
struct PolicyProblem {
  PolicyScope Scope = PolicyScope::Machine;
  std::string Key;   // the key's path under the root
  std::string Name;  // the value's name
  std::string Why;

  friend bool operator==(const PolicyProblem&, const PolicyProblem&) = default;
};

struct Policy {
  std::vector<PolicyRule> Rules;
  SettingOverrides Settings;
  bool ProtectionLocked = false;
  bool LocalRulesIgnored = false;
  std::vector<PolicyProblem> Problems;

  // Whether any rule or value is set at all.
  [[nodiscard]] bool Empty() const noexcept {
    return Rules.empty() && Settings.empty() && !ProtectionLocked && !LocalRulesIgnored;
  }
  // A ban of this path (without regard to ASCII case and surrounding spaces).
  [[nodiscard]] bool Bans(std::string_view path) const;
  // A trust rule of this kind names hashes.Md5, and hashes.Sha256 when the rule gives one.
  [[nodiscard]] bool Vouches(RuleKind kind, const FileHashes& hashes) const;
  // As RuleIndex::Holds: kinds 0 and 1 by MD5, bans by path.
  [[nodiscard]] bool Holds(const RuleRecord& query) const;
};

// The values of one scope's keys, as read; a key that does not exist has none.
struct PolicyKeyValues {
  std::vector<platform::PolicyValue> Key;
  std::vector<platform::PolicyValue> TrustedPrograms;
  std::vector<platform::PolicyValue> TrustedParents;
  std::vector<platform::PolicyValue> BannedPrograms;
};

// Expands %VARIABLES% in a path; false when it cannot.
using ExpandEnvironment = std::function<bool(const std::string& text, std::string& expanded)>;

[[nodiscard]] Policy ParsePolicy(PolicyScope scope, const PolicyKeyValues& values, const ExpandEnvironment& expand);

// Both scopes in one: the rules of both (the machine's first), the machine's
// DWORD values where both set one, the problems of both.
[[nodiscard]] Policy MergePolicy(Policy machine, Policy user);

// Reads and merges both keys. A key that cannot be read (but exists) is a
// problem, and counts as holding nothing.
[[nodiscard]] Policy ReadPolicy(platform::PolicyRegistry& registry);

// "HKLM" or "HKCU" and the path: how the diagnostics name a key.
[[nodiscard]] std::string PolicyKeyName(PolicyScope scope, std::string_view subkey);

}  // namespace kavelin
