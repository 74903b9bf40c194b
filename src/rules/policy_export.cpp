/*
 * Turns stored rules into the values of the policy keys for a .reg file, and reads such keys back
 * for one scope. PolicyKeysOfRules returns the three rule subkeys in a fixed order: trusted
 * programs, trusted parents, banned programs. It files each rule under one of them with a name
 * unique in that key regardless of case. PolicyValuesOfRegFile maps parsed .reg keys onto the
 * policy key and its three subkeys, matching key paths and value names without regard to case.
 */
#include "rules/policy_export.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

namespace kavelin {
namespace {

std::string Lower(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

// Takes the text after the last separator. A path ending in a separator gives an empty name, and
// then the whole path is returned.
std::string FileNameOf(const std::string& path) {
  const auto slash = path.find_last_of("\\/");
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  return name.empty() ? path : name;
}

}  // namespace

std::string PolicyRegPath(PolicyScope scope, std::string_view subkey) {
  std::string path = scope == PolicyScope::Machine ? "HKEY_LOCAL_MACHINE\\" : "HKEY_CURRENT_USER\\";
  path += kPolicyKeyPath;
  if (!subkey.empty()) {
    path += '\\';
    path += subkey;
  }
  return path;
}

std::vector<RegFileKey> PolicyKeysOfRules(const std::vector<RuleRecord>& rules, PolicyScope scope,
                                          const Sha256Lookup& sha256Of) {
  std::vector<RegFileKey> keys = {{PolicyRegPath(scope, kTrustedProgramsKey), {}},
                                  {PolicyRegPath(scope, kTrustedParentsKey), {}},
                                  {PolicyRegPath(scope, kBannedProgramsKey), {}}};
  std::vector<std::set<std::string>> labels(keys.size());  // in lower case: the registry ignores case
  for (const RuleRecord& rule : rules) {
    const std::string path = rule.Path.Read();
    platform::PolicyValue value;
    value.Type = platform::PolicyValueType::String;
    // Every kind other than the two trust kinds goes to the banned programs key at index 2.
    std::size_t key = 2;
    if (rule.Kind == static_cast<std::int32_t>(RuleKind::TrustedProgram) ||
        rule.Kind == static_cast<std::int32_t>(RuleKind::TrustedParent)) {
      // The kind's numeric value is used as the index into keys, whose first two entries are the
      // trusted programs and trusted parents keys.
      key = static_cast<std::size_t>(rule.Kind);
      value.Text = rule.Hash.Read();
      if (value.Text.empty()) continue;
      if (sha256Of) {
        if (const auto sha256 = sha256Of(value.Text)) value.Text += " " + *sha256;
      }
    } else {
      if (path.empty()) continue;
      value.Text = path;
    }
    // FileNameOf is empty only for an empty path. A trust rule then takes the first 32 characters
    // of its data, its MD5, as the name.
    const std::string base = FileNameOf(path).empty() ? value.Text.substr(0, 32) : FileNameOf(path);
    value.Name = base;
    // Two rules for App.exe in one key become "App.exe" and "App.exe (2)", and a third becomes
    // "App.exe (3)". Names are lower-cased before the check, so "APP.EXE" also collides.
    for (int n = 2; labels[key].contains(Lower(value.Name)); ++n) value.Name = base + " (" + std::to_string(n) + ")";
    labels[key].insert(Lower(value.Name));
    keys[key].Values.push_back(std::move(value));
  }
  return keys;
}

PolicyKeyValues PolicyValuesOfRegFile(const std::vector<RegFileKey>& keys, PolicyScope scope) {
  PolicyKeyValues values;
  const std::map<std::string, std::vector<platform::PolicyValue>*> targets = {
      {Lower(PolicyRegPath(scope, {})), &values.Key},
      {Lower(PolicyRegPath(scope, kTrustedProgramsKey)), &values.TrustedPrograms},
      {Lower(PolicyRegPath(scope, kTrustedParentsKey)), &values.TrustedParents},
      {Lower(PolicyRegPath(scope, kBannedProgramsKey)), &values.BannedPrograms}};
  for (const RegFileKey& key : keys) {
    const auto target = targets.find(Lower(key.Path));
    // Keys of the other scope, or any path outside the policy key and its three subkeys, are
    // skipped.
    if (target == targets.end()) continue;
    for (const platform::PolicyValue& value : key.Values) {
      // A later value of the same name replaces an earlier, as importing does.
      auto& into = *target->second;
      // Value names are matched ignoring case. A match is overwritten where it stands, so the
      // first value's position is kept.
      const auto same = std::find_if(into.begin(), into.end(),
                                     [&value](const auto& held) { return Lower(held.Name) == Lower(value.Name); });
      if (same != into.end()) {
        *same = value;
      } else {
        into.push_back(value);
      }
    }
  }
  return values;
}

}  // namespace kavelin
