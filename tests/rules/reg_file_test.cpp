/*
 * Rules go to policy keys, then to .reg bytes that begin with the UTF-16 little-endian byte-order
 * mark, then back to keys and a parsed policy, which must match what was written. Each value type
 * is also round-tripped through the .reg text. Registry Editor's own output is read, and malformed
 * text is refused. The tests compare whole key lists, so any change to encoding or decoding shows
 * up as a mismatch.
 */
#include "rules/reg_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rules/policy_export.h"

namespace kavelin {
namespace {

using platform::PolicyValue;
using platform::PolicyValueType;

// A ban carries no hash, so Hash is left unassigned. The kind is stored as its integer value.
RuleRecord Rule(const std::string& path, const std::string& hash, RuleKind kind) {
  RuleRecord rule;
  rule.Path.Assign(path);
  if (kind != RuleKind::BannedProgram) rule.Hash.Assign(hash);
  rule.Kind = static_cast<std::int32_t>(kind);
  return rule;
}

// Rules exported and read back are the rules Kavelin then reads from the
// policy keys: the same hashes, SHA-256 and paths, Chinese ones included.
TEST(RegFile, ExportedRulesReadBackAsTheSamePolicy) {
  const std::string md5a(32, 'A');
  const std::string md5b = "0123456789ABCDEF0123456789ABCDEF";
  const std::vector<RuleRecord> rules = {
      Rule("C:\\程序\\编辑器.exe", md5a, RuleKind::TrustedProgram),
      Rule("D:\\其它\\编辑器.exe", md5b, RuleKind::TrustedProgram),  // the same file name: a second label
      Rule("C:\\Windows\\explorer.exe", md5b, RuleKind::TrustedParent),
      Rule("C:\\Users\\李明\\下载\\游戏 \"新\".exe", "", RuleKind::BannedProgram),
      Rule("C:\\no-hash.exe", "", RuleKind::TrustedProgram),  // vouches for nothing: left out
  };
  // Only md5a has a SHA-256. Every other hash yields nullopt, and its policy rule carries an empty
  // SHA-256 field.
  const auto sha256Of = [&md5a](const std::string& md5) -> std::optional<std::string> {
    if (md5 == md5a) return std::string(64, 'C');
    return std::nullopt;
  };
  const std::string bytes = EncodeRegFile(PolicyKeysOfRules(rules, PolicyScope::Machine, sha256Of));
  ASSERT_EQ(bytes.substr(0, 2), "\xFF\xFE");

  const auto keys = DecodeRegFile(bytes);
  ASSERT_TRUE(keys);
  EXPECT_EQ(*keys, PolicyKeysOfRules(rules, PolicyScope::Machine, sha256Of));
  const Policy policy = ParsePolicy(PolicyScope::Machine, PolicyValuesOfRegFile(*keys, PolicyScope::Machine), {});
  EXPECT_TRUE(policy.Problems.empty());
  // Labels are taken from file names. The second editor.exe (编辑器.exe) gets " (2)". The ban keeps
  // its full path in the last field. The trusted program with no hash is absent, so five rules
  // give four.
  const std::vector<PolicyRule> expected = {
      {RuleKind::TrustedProgram, PolicyScope::Machine, "编辑器.exe", md5a, std::string(64, 'C'), ""},
      {RuleKind::TrustedProgram, PolicyScope::Machine, "编辑器.exe (2)", md5b, "", ""},
      {RuleKind::TrustedParent, PolicyScope::Machine, "explorer.exe", md5b, "", ""},
      {RuleKind::BannedProgram, PolicyScope::Machine, "游戏 \"新\".exe", "", "",
       "C:\\Users\\李明\\下载\\游戏 \"新\".exe"},
  };
  EXPECT_EQ(policy.Rules, expected);
  // The other scope's keys are not these.
  EXPECT_TRUE(ParsePolicy(PolicyScope::User, PolicyValuesOfRegFile(*keys, PolicyScope::User), {}).Empty());
}

// 0xFFFFFFFE checks that a DWORD keeps all 32 bits. The empty value name is written as the default
// value, @.
TEST(RegFile, EveryValueTypeRoundTripsThroughTheText) {
  const std::vector<RegFileKey> keys = {
      {"HKEY_CURRENT_USER\\Software\\Policies\\Kavelin",
       {{"ProtectionLocked", PolicyValueType::Dword, {}, 1}, {"LoggerType", PolicyValueType::Dword, {}, 0xFFFFFFFE}}},
      {"HKEY_CURRENT_USER\\Software\\Policies\\Kavelin\\BannedPrograms",
       {{"本地", PolicyValueType::ExpandString, "%LOCALAPPDATA%\\聊天\\chat.exe", 0},
        {"", PolicyValueType::String, "back\\slash \"quote\"", 0}}},
  };
  const std::string text = EncodeRegText(keys);
  // DWORDs are written as eight lowercase hex digits, and each line ends with CRLF.
  EXPECT_NE(text.find("\"ProtectionLocked\"=dword:00000001\r\n"), std::string::npos);
  // Backslashes and quotes inside data are escaped with a backslash.
  EXPECT_NE(text.find("@=\"back\\\\slash \\\"quote\\\"\"\r\n"), std::string::npos);
  EXPECT_EQ(DecodeRegText(text), keys);
  EXPECT_EQ(DecodeRegFile(EncodeRegFile(keys)), keys);
}

// What Registry Editor writes reads too: its wrapped hex lines, comments,
// and a header after a blank line; what is not a .reg file does not.
TEST(RegFile, ReadsRegistryEditorsFormAndRefusesOthers) {
  // Text opens with a blank line before the header and a comment line. The hex(2) value wraps onto
  // an indented line after a trailing backslash, and the two lines are joined before the bytes are
  // read. The plain hex value has no matching policy type.
  const std::string fromEditor =
      "\r\nWindows Registry Editor Version 5.00\r\n\r\n; exported\r\n"
      "[HKEY_LOCAL_MACHINE\\Software\\Policies\\Kavelin\\BannedPrograms]\r\n"
      "\"Tool\"=hex(2):25,00,50,00,72,00,6f,00,67,00,72,00,61,00,6d,00,46,00,69,00,6c,00,\\\r\n"
      "  65,00,73,00,25,00,5c,00,74,00,2e,00,65,00,78,00,65,00,00,00\r\n"
      "\"Bin\"=hex:01,02\r\n";
  const auto keys = DecodeRegText(fromEditor);
  ASSERT_TRUE(keys);
  ASSERT_EQ(keys->size(), 1U);
  ASSERT_EQ((*keys)[0].Values.size(), 2U);
  EXPECT_EQ((*keys)[0].Values[0], (PolicyValue{"Tool", PolicyValueType::ExpandString, "%ProgramFiles%\\t.exe", 0}));
  EXPECT_EQ((*keys)[0].Values[1].Type, PolicyValueType::Other);

  // Text is refused when it is empty, has the REGEDIT4 header, has a value before any key, has an
  // unterminated string, or has a DWORD that is not hex.
  for (const char* bad : {"", "REGEDIT4\r\n", "Windows Registry Editor Version 5.00\r\n\"a\"=\"b\"\r\n",
                          "Windows Registry Editor Version 5.00\r\n[HKEY_CURRENT_USER\\x]\r\n\"a\"=\"b\r\n",
                          "Windows Registry Editor Version 5.00\r\n[HKEY_CURRENT_USER\\x]\r\n\"a\"=dword:xyz\r\n"}) {
    EXPECT_FALSE(DecodeRegText(bad)) << bad;
  }
}

}  // namespace
}  // namespace kavelin
