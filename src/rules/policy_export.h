#pragma once
// The rule manager's "导出为策略 (.reg)…": rules of Trust.dat written as the
// values of the policy keys, in a .reg file an administrator imports on
// another machine or pastes into a Group Policy preference.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "rules/policy_rules.h"
#include "rules/reg_file.h"
#include "rules/rule_record.h"

namespace kavelin {

// "HKEY_LOCAL_MACHINE" or "HKEY_CURRENT_USER" followed by the policy key (and subkey).
[[nodiscard]] std::string PolicyRegPath(PolicyScope scope, std::string_view subkey);

// The SHA-256 kept for a trust rule's MD5, if any.
using Sha256Lookup = std::function<std::optional<std::string>(const std::string& md5)>;

// The three rule keys with the rules in them: each value named after its
// program's file name (made unique within its key), a trust rule's data its
// MD5 and, where known, a space and its SHA-256, a ban's its path. A trust
// rule without a hash vouches for nothing and is left out.
[[nodiscard]] std::vector<RegFileKey> PolicyKeysOfRules(const std::vector<RuleRecord>& rules, PolicyScope scope,
                                                        const Sha256Lookup& sha256Of);

// The values a .reg file gives one scope's policy keys, as they would stand
// in the registry after importing it (keys of the other scope and elsewhere
// are left out).
[[nodiscard]] PolicyKeyValues PolicyValuesOfRegFile(const std::vector<RegFileKey>& keys, PolicyScope scope);

}  // namespace kavelin
