/*
 * Checks byte for byte that EncodeRuleRecord lays a rule out as a 260-byte path padded with
 * spaces, a 32-byte hash and a 4-byte little-endian kind, and that DecodeRuleRecord turns those
 * bytes back into an equal record.
 */
#include "rules/rule_record.h"

#include <gtest/gtest.h>

namespace kavelin {
namespace {

// Views the encoded bytes as a std::string, so a case compares with EXPECT_EQ and a mismatch shows
// both byte strings.
std::string Text(const RuleRecordBytes& bytes) { return {reinterpret_cast<const char*>(bytes.data()), bytes.size()}; }

TEST(RuleRecordTest, EncodesTheExactLayout) {
  struct Case {
    const char* Label;
    std::string Path;
    const char* Hash;  // nullptr: never assigned
    std::int32_t Kind;
    std::string Expected;
  } cases[] = {
      {"trust rule", "C:\\a.exe", "0123456789ABCDEF0123456789ABCDEF", 0,
       "C:\\a.exe" + std::string(252, ' ') + "0123456789ABCDEF0123456789ABCDEF" + std::string("\0\0\0\0", 4)},
      {"ban rule: hash of NULs", "C:\\b.exe", nullptr, 2,
       "C:\\b.exe" + std::string(252, ' ') + std::string(32, '\0') + std::string("\x02\0\0\0", 4)},
      {"ANSI path, kind little-endian", "D:\\程序.exe", "", 0x01020304,
       "D:\\\xB3\xCC\xD0\xF2.exe" + std::string(249, ' ') + std::string(32, ' ') + "\x04\x03\x02\x01"},
      {"path cut at 260 bytes", std::string(300, 'p'), "", 1,
       std::string(260, 'p') + std::string(32, ' ') + std::string("\x01\0\0\0", 4)},
  };
  for (const auto& c : cases) {
    RuleRecord record;
    record.Path.Assign(c.Path);
    // A hash assigned even as empty is padded with spaces, while one left unassigned encodes as 32
    // NUL bytes.
    if (c.Hash != nullptr) record.Hash.Assign(c.Hash);
    record.Kind = c.Kind;
    const RuleRecordBytes bytes = EncodeRuleRecord(record);
    // Each expected string must be a whole record: for example 8 path bytes + 252 spaces + 32 + 4
    // = 296. A miscounted case then fails under its own label.
    ASSERT_EQ(c.Expected.size(), kRuleRecordSize) << c.Label;
    EXPECT_EQ(Text(bytes), c.Expected) << c.Label;
    EXPECT_EQ(DecodeRuleRecord(bytes), record) << c.Label;
  }
}

}  // namespace
}  // namespace kavelin
