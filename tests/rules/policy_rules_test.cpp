/*
 * Tests how policy values become rules, locks, setting overrides and problems, and how a
 * PolicyWatcher puts a changed policy in force. ParsePolicy is fed hand-built PolicyKeyValues and
 * an expand function over a fixed environment. ReadPolicy and the watcher read a
 * FakePolicyRegistry whose keys, read failures and change flag the test sets. An unusable value
 * becomes a Problem naming its key and value name instead of a rule.
 */
#include "rules/policy_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fake/fake_policy_registry.h"

namespace kavelin {
namespace {

using platform::PolicyValue;
using platform::PolicyValueType;
using platform::RegistryRoot;

// Mixed case is deliberate: rules hold the MD5 upper-cased, as the trust test checks.
const std::string kMd5 = "0123456789abcdef0123456789ABCDEF";
const std::string kSha256(64, 'e');

// Gives REG_SZ by default; passing ExpandString gives REG_EXPAND_SZ with the same text.
PolicyValue Sz(std::string name, std::string text, PolicyValueType type = PolicyValueType::String) {
  return {std::move(name), type, std::move(text), 0};
}
PolicyValue Dword(std::string name, std::uint32_t number) {
  return {std::move(name), PolicyValueType::Dword, {}, number};
}

// The expand function that ParsePolicy takes, backed by a fake registry with two variables. One of
// them holds Chinese characters, which must come through expansion unchanged.
bool Expand(const std::string& text, std::string& expanded) {
  platform::fake::FakePolicyRegistry registry;
  registry.Environment = {{"ProgramFiles", "C:\\Program Files"}, {"LOCALAPPDATA", "C:\\Users\\李明\\AppData\\Local"}};
  return registry.ExpandEnvironment(text, expanded);
}

struct TrustCase {
  const char* Name;
  PolicyValue Value;
  bool Taken;
  std::string Sha256;  // of the rule, when taken
};

TEST(PolicyRules, TrustValuesBecomeRulesOrProblems) {
  // A value holds an MD5, optionally followed by a space and a SHA-256, and spaces around it are
  // ignored. REG_SZ and REG_EXPAND_SZ are both taken; any other type, length or character is
  // refused. The expected SHA-256 is upper-cased, so 64 'e' become 64 'E'.
  const TrustCase cases[] = {
      {"MD5 alone", Sz("Editor", kMd5), true, ""},
      {"MD5 and SHA-256", Sz("Editor", kMd5 + " " + kSha256), true, std::string(64, 'E')},
      {"spaces around", Sz("Editor", "  " + kMd5 + "  "), true, ""},
      {"REG_EXPAND_SZ is text too", Sz("Editor", kMd5, PolicyValueType::ExpandString), true, ""},
      {"not hex", Sz("Editor", "0123456789abcdef0123456789ABCDEG"), false, ""},
      {"too short", Sz("Editor", kMd5.substr(1)), false, ""},
      {"too long, no space", Sz("Editor", kMd5 + "0"), false, ""},
      {"SHA-256 not hex", Sz("Editor", kMd5 + " " + std::string(63, 'e') + "x"), false, ""},
      {"SHA-256 too short", Sz("Editor", kMd5 + " " + std::string(63, 'e')), false, ""},
      {"empty", Sz("Editor", ""), false, ""},
      {"only spaces", Sz("Editor", "   "), false, ""},
      {"wrong type", Dword("Editor", 1), false, ""},
      {"binary", {"Editor", PolicyValueType::Other, {}, 0}, false, ""},
  };
  for (const TrustCase& c : cases) {
    SCOPED_TRACE(c.Name);
    PolicyKeyValues values;
    values.TrustedParents = {c.Value};
    const Policy policy = ParsePolicy(PolicyScope::User, values, Expand);
    ASSERT_EQ(policy.Rules.size(), c.Taken ? 1U : 0U);
    // A refused value gives exactly one problem and no rule.
    ASSERT_EQ(policy.Problems.size(), c.Taken ? 0U : 1U);
    if (c.Taken) {
      EXPECT_EQ(policy.Rules[0].Kind, RuleKind::TrustedParent);
      EXPECT_EQ(policy.Rules[0].Scope, PolicyScope::User);
      EXPECT_EQ(policy.Rules[0].Label, "Editor");
      EXPECT_EQ(policy.Rules[0].Md5, "0123456789ABCDEF0123456789ABCDEF");
      EXPECT_EQ(policy.Rules[0].Sha256, c.Sha256);
    } else {
      // User scope reports under HKCU, with the subkey named after the list the value came from.
      EXPECT_EQ(policy.Problems[0].Key, "HKCU\\Software\\Policies\\Kavelin\\TrustedParents");
      EXPECT_EQ(policy.Problems[0].Name, "Editor");
    }
  }
}

struct BanCase {
  const char* Name;
  PolicyValue Value;
  std::string Path;  // empty: skipped as a problem
};

TEST(PolicyRules, BanValuesExpandTheUsersEnvironment) {
  // Expansion runs on REG_SZ as well as REG_EXPAND_SZ. A percent sign without a closing partner
  // stays as text. A variable that is not set turns the value into a problem rather than leaving
  // its name in the path.
  const BanCase cases[] = {
      {"plain", Sz("Game", "C:\\Games\\game.exe"), "C:\\Games\\game.exe"},
      {"REG_SZ with a variable", Sz("Tool", "%ProgramFiles%\\Tool\\tool.exe"), "C:\\Program Files\\Tool\\tool.exe"},
      {"REG_EXPAND_SZ", Sz("Chat", "%LOCALAPPDATA%\\聊天\\chat.exe", PolicyValueType::ExpandString),
       "C:\\Users\\李明\\AppData\\Local\\聊天\\chat.exe"},
      {"a lone percent sign", Sz("Odd", "C:\\100%\\odd.exe"), "C:\\100%\\odd.exe"},
      {"a variable not set", Sz("Tool", "%NOSUCHVARIABLE%\\tool.exe"), ""},
      {"empty", Sz("Tool", ""), ""},
      {"wrong type", Dword("Tool", 7), ""},
  };
  for (const BanCase& c : cases) {
    SCOPED_TRACE(c.Name);
    PolicyKeyValues values;
    values.BannedPrograms = {c.Value};
    const Policy policy = ParsePolicy(PolicyScope::Machine, values, Expand);
    if (c.Path.empty()) {
      EXPECT_TRUE(policy.Rules.empty());
      EXPECT_EQ(policy.Problems.size(), 1U);
      continue;
    }
    ASSERT_EQ(policy.Rules.size(), 1U);
    EXPECT_EQ(policy.Rules[0].Kind, RuleKind::BannedProgram);
    EXPECT_EQ(policy.Rules[0].Path, c.Path);
    EXPECT_TRUE(policy.Problems.empty());
    // Bans ignores spaces around the path it is asked about.
    EXPECT_TRUE(policy.Bans("  " + c.Path + " "));
  }
}

TEST(PolicyRules, KeyValuesSetLocksAndSettingsOfTheirNameOnly) {
  PolicyKeyValues values;
  // Value names match without case, so protectionlocked sets ProtectionLocked, and a DWORD of 0
  // leaves a lock off.
  values.Key = {
      Dword("protectionlocked", 1), Dword("LocalRulesIgnored", 0), Dword("LoggerType", 2),  Dword("Sound", 5),
      Sz("Minimize", "1"),          Dword("Install", 1),           Dword("AutoStartup", 1), Dword("Unknown", 1)};
  const Policy policy = ParsePolicy(PolicyScope::Machine, values, Expand);
  EXPECT_TRUE(policy.ProtectionLocked);
  EXPECT_FALSE(policy.LocalRulesIgnored);
  // LoggerType and Sound pass through as their numbers, 5 included.
  EXPECT_EQ(policy.Settings, (SettingOverrides{{"LoggerType", 2}, {"Sound", 5}}));
  // A string where a number belongs, and names Kavelin does not take from policy.
  ASSERT_EQ(policy.Problems.size(), 4U);
  EXPECT_EQ(policy.Problems[0].Name, "Minimize");
  EXPECT_EQ(policy.Problems[0].Key, "HKLM\\Software\\Policies\\Kavelin");

  Settings fromFile;
  fromFile.LoggerType = 0;
  fromFile.Sound = false;
  fromFile.Minimize = true;
  // Overrides replace only the settings they name. Sound 5 turns the file's false to true, and
  // Minimize keeps the file's true because policy gave no usable number for it.
  const Settings effective = WithOverrides(fromFile, policy.Settings);
  EXPECT_EQ(effective.LoggerType, 2);
  EXPECT_TRUE(effective.Sound);
  EXPECT_TRUE(effective.Minimize);
}

TEST(PolicyRules, TrustVouchesByMd5AndBySha256WhenGiven) {
  PolicyKeyValues values;
  values.TrustedPrograms = {Sz("Both", kMd5 + " " + kSha256), Sz("Md5Only", std::string(32, '1'))};
  const Policy policy = ParsePolicy(PolicyScope::Machine, values, Expand);
  const std::string upperMd5 = "0123456789ABCDEF0123456789ABCDEF";
  // The upper-cased MD5 must match. When the policy rule gives a SHA-256, the file's must match
  // too, so an MD5 paired with another SHA-256 is refused.
  EXPECT_TRUE(policy.Vouches(RuleKind::TrustedProgram, {upperMd5, std::string(64, 'E')}));
  EXPECT_FALSE(policy.Vouches(RuleKind::TrustedProgram, {upperMd5, std::string(64, 'F')}));  // a colliding MD5
  EXPECT_FALSE(policy.Vouches(RuleKind::TrustedParent, {upperMd5, std::string(64, 'E')}));
  // A rule with only an MD5 vouches for a file whatever its SHA-256.
  EXPECT_TRUE(policy.Vouches(RuleKind::TrustedProgram, {std::string(32, '1'), std::string(64, 'A')}));
  // A file with empty hashes gets no vouching.
  EXPECT_FALSE(policy.Vouches(RuleKind::TrustedProgram, {"", ""}));
}

TEST(PolicyRules, MachineAndUserAddUpAndTheMachinesNumbersWin) {
  platform::fake::FakePolicyRegistry registry;
  registry.Environment = {{"ProgramFiles", "C:\\Program Files"}};
  registry.Keys[{RegistryRoot::LocalMachine, kPolicyKeyPath}] = {Dword("LoggerType", 1), Dword("LocalRulesIgnored", 1)};
  registry.Keys[{RegistryRoot::LocalMachine, std::string(kPolicyKeyPath) + "\\TrustedPrograms"}] = {Sz("A", kMd5)};
  registry.Keys[{RegistryRoot::CurrentUser, kPolicyKeyPath}] = {Dword("LoggerType", 2), Dword("Sound", 1),
                                                                Dword("ProtectionLocked", 1)};
  registry.Keys[{RegistryRoot::CurrentUser, std::string(kPolicyKeyPath) + "\\BannedPrograms"}] = {
      Sz("B", "%ProgramFiles%\\b.exe")};
  // Reading TrustedParents under HKCU fails with error 5; the other keys not set are simply
  // absent.
  registry.Failures[{RegistryRoot::CurrentUser, std::string(kPolicyKeyPath) + "\\TrustedParents"}] = 5;

  const Policy policy = ReadPolicy(registry);
  // The machine rule comes before the user rule.
  ASSERT_EQ(policy.Rules.size(), 2U);
  EXPECT_EQ(policy.Rules[0].Scope, PolicyScope::Machine);
  EXPECT_EQ(policy.Rules[1].Scope, PolicyScope::User);
  // Bans compares without case, after the user's %ProgramFiles% was expanded.
  EXPECT_TRUE(policy.Bans("c:\\program files\\B.EXE"));
  // Both scopes' settings are merged; where both set LoggerType, the machine's 1 wins over the
  // user's 2.
  EXPECT_EQ(policy.Settings, (SettingOverrides{{"LoggerType", 1}, {"Sound", 1}}));
  // Locks from either scope hold: ProtectionLocked comes from the user, LocalRulesIgnored from the
  // machine.
  EXPECT_TRUE(policy.ProtectionLocked);
  EXPECT_TRUE(policy.LocalRulesIgnored);
  // The key that could not be read is told of; the ones that do not exist are not.
  ASSERT_EQ(policy.Problems.size(), 1U);
  EXPECT_EQ(policy.Problems[0].Key, "HKCU\\Software\\Policies\\Kavelin\\TrustedParents");
}

// With no keys at all the policy is empty, and absent keys are no problem.
TEST(PolicyRules, NoKeysNoPolicy) {
  platform::fake::FakePolicyRegistry registry;
  const Policy policy = ReadPolicy(registry);
  EXPECT_TRUE(policy.Empty());
  EXPECT_TRUE(policy.Problems.empty());
}

}  // namespace
}  // namespace kavelin

#include "rules/policy_watcher.h"
#include "support/scratch_files.h"

namespace kavelin {
namespace {

// A change under the keys is read and in force at once, and handed on; no
// change reads nothing.
TEST(PolicyWatcher, AChangeIsReadAndPutInForceWithoutARestart) {
  test::ScratchFiles scratch;
  // The rule store sits on scratch files so the policy the watcher puts in force can be checked
  // through RuleStore::Vouches.
  RuleStore rules(scratch.Files(), scratch.PathOf("Trust.dat"));
  platform::fake::FakePolicyRegistry registry;
  std::vector<std::shared_ptr<const Policy>> handed;
  // The callback collects each policy the watcher hands on.
  PolicyWatcher watcher(registry, rules,
                        [&handed](const std::shared_ptr<const Policy>& policy) { handed.push_back(policy); });
  // kMd5 upper-cased; the policy rule below gives no SHA-256, so this file's SHA-256 is not
  // compared.
  const FileHashes file{"0123456789ABCDEF0123456789ABCDEF", std::string(64, 'A')};

  registry.Keys[{RegistryRoot::LocalMachine, std::string(kPolicyKeyPath) + "\\TrustedPrograms"}] = {Sz("New", kMd5)};
  // With Changed unset, a round reads nothing, even though a trusted program now sits in the fake
  // registry.
  watcher.Round(std::chrono::milliseconds(0));
  EXPECT_TRUE(handed.empty());  // nothing told of a change yet
  EXPECT_FALSE(rules.Vouches(RuleKind::TrustedProgram, "C:\\a.exe", file));

  // Once Changed is set, the next round reads the policy, hands it on and gives it to the rule
  // store, so the program is vouched for at once.
  registry.Changed = true;
  watcher.Round(std::chrono::milliseconds(0));
  ASSERT_EQ(handed.size(), 1U);
  EXPECT_TRUE(rules.Vouches(RuleKind::TrustedProgram, "C:\\a.exe", file));

  // Replacing the keys drops the trusted program: the new policy replaces the old one rather than
  // adding to it.
  registry.Keys.clear();
  registry.Keys[{RegistryRoot::CurrentUser, kPolicyKeyPath}] = {Dword("ProtectionLocked", 1)};
  registry.Changed = true;
  watcher.Round(std::chrono::milliseconds(0));
  ASSERT_EQ(handed.size(), 2U);
  EXPECT_TRUE(handed[1]->ProtectionLocked);
  EXPECT_FALSE(rules.Vouches(RuleKind::TrustedProgram, "C:\\a.exe", file));
}

}  // namespace
}  // namespace kavelin
