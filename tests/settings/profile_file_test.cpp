/*
 * Holds the profile-file layer to the system's profile API. ReadInt must parse numbers as the
 * system does, match sections and keys regardless of case, and give the default when anything is
 * missing. WriteString must replace a key in place, append a new key to its section, or append a
 * new section or file. The tests go through ProfileUnderTest, so one set of expectations covers
 * both the host INI layer and the system API.
 */
#include <gtest/gtest.h>

#include <string>

#include "settings/profile_under_test.h"

namespace kavelin {
namespace {

// Values as GetPrivateProfileInt reads them (measured under Wine, which the
// host layer follows).
TEST(ProfileFileTest, ReadIntFollowsTheSystemsReadingOfNumbers) {
  // Expected is ReadInt's result with default 42, so 42 marks cases read as no value. Examples:
  // 4294967297 is 2^32 + 1 and wraps to 1, and 2147483648 wraps to the lowest int32. "0x10" reads
  // as 16, "0X10" reads as 0, and "010" reads as decimal 10.
  struct Case {
    std::string Line;
    std::int32_t Expected;
  } cases[] = {
      {"Key=1", 1},
      {"Key=-3", -3},
      {"Key=5abc", 5},
      {"Key= 7", 7},
      {"Key=abc", 0},
      {"Key=", 42},
      {"Key", 42},
      {"Key=\"5\"", 5},
      {"Key=\"\"", 42},
      {"Key=+8", 8},
      {"Key=3 4", 3},
      {"Key=- 3", 0},
      {"Key=0x10", 16},
      {"Key=0X10", 0},
      {"Key=010", 10},
      {"Key=4294967297", 1},
      {"Key=2147483648", -2147483647 - 1},
      {"  KEY  =  5  ", 5},
      {";Key=5", 42},
      {"Key=\xB3\xCC", 0},
      {"Key=5\r\nKey=6", 5},
  };
  test::ScratchFiles scratch;
  auto profile = test::ProfileUnderTest(scratch);
  int n = 0;
  for (const auto& c : cases) {
    // A new file per case: the system may keep a profile file it has read.
    const std::string name = "case" + std::to_string(n++) + ".ini";
    // The case line sits under "[sEt]", between sections that also hold Key. A correct read needs
    // a case-blind section match and must not pick up Other's 9 or Tail's 7.
    scratch.Write(name, "[Other]\r\nKey=9\r\n[sEt]\r\n" + c.Line + "\r\n[Tail]\r\nKey=7\r\n");
    EXPECT_EQ(profile->ReadInt("Set", "Key", 42, scratch.PathOf(name)), c.Expected) << c.Line;
  }
}

TEST(ProfileFileTest, MissingFileSectionOrKeyGivesTheDefault) {
  test::ScratchFiles scratch;
  auto profile = test::ProfileUnderTest(scratch);
  // "[Set" has no closing bracket, so the Key=1 after it is not in a section named Set. The real
  // [Set] holds only Name=3, on a last line with no line end.
  scratch.Write("a.ini", "[Set\r\nKey=1\r\n[Other]\r\nKey=2\r\n[Set]\r\nName=3");
  EXPECT_EQ(profile->ReadInt("Set", "Key", -5, scratch.PathOf("missing.ini")), -5);
  EXPECT_EQ(profile->ReadInt("None", "Key", -5, scratch.PathOf("a.ini")), -5);
  // Set exists but has no Key, so the default comes back. The next read finds Name despite the
  // differing case of both names.
  EXPECT_EQ(profile->ReadInt("Set", "Key", -5, scratch.PathOf("a.ini")), -5);
  EXPECT_EQ(profile->ReadInt("set", "name", -5, scratch.PathOf("a.ini")), 3);
}

TEST(ProfileFileTest, WriteCreatesReplacesAndAppendsInPlace) {
  // After is the exact expected file. A found key keeps its stored case ("protect=1"). A new key
  // goes at the end of its section, before the next one. A missing section goes at the end of the
  // file, after a CRLF is added to an unterminated last line.
  struct Case {
    std::string Before;
    std::string Section, Key, Value;
    std::string After;
  } cases[] = {
      {"", "Set", "Install", "1", "[Set]\r\nInstall=1\r\n"},
      {"[Set]\r\nInstall=1\r\n", "Set", "Protect", "0", "[Set]\r\nInstall=1\r\nProtect=0\r\n"},
      {"; note\r\n[Other]\r\na=1\r\n[set]\r\nprotect=5\r\nUnknown=x\r\n[Tail]\r\nz=9\r\n", "Set", "Protect", "1",
       "; note\r\n[Other]\r\na=1\r\n[set]\r\nprotect=1\r\nUnknown=x\r\n[Tail]\r\nz=9\r\n"},
      {"[Other]\r\na=1\r\n[Set]\r\nA=1\r\n[Tail]\r\nz=9\r\n", "SET", "B", "-2",
       "[Other]\r\na=1\r\n[Set]\r\nA=1\r\nB=-2\r\n[Tail]\r\nz=9\r\n"},
      {"[Other]\r\na=1", "Set", "Install", "1", "[Other]\r\na=1\r\n[Set]\r\nInstall=1\r\n"},
      {"[Set]\r\nA=1", "Set", "B", "2", "[Set]\r\nA=1\r\nB=2\r\n"},
      {"[Set]\r\nA=1\r\n", "Set", "A", "程序", "[Set]\r\nA=\xB3\xCC\xD0\xF2\r\n"},
  };
  test::ScratchFiles scratch;
  auto profile = test::ProfileUnderTest(scratch);
  int n = 0;
  for (const auto& c : cases) {
    const std::string name = "write" + std::to_string(n++) + ".ini";
    // An empty Before leaves the file absent, so the first case checks that WriteString creates
    // it.
    if (!c.Before.empty()) scratch.Write(name, c.Before);
    EXPECT_TRUE(profile->WriteString(c.Section, c.Key, c.Value, scratch.PathOf(name))) << c.Before;
    EXPECT_EQ(scratch.Read(name), c.After) << c.Before;
  }
}

}  // namespace
}  // namespace kavelin
