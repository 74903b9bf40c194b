/*
 * Runs loading and saving of the program's settings through the platform's profile-file calls
 * against Set.ini in a scratch folder, and checks the exact bytes left on disk. A load marks the
 * install in the file on a first run. Unreadable or oversized files give the defaults. A save
 * rewrites its keys in [Set], adds missing ones in a fixed order, and keeps other sections and
 * keys.
 */
#include <gtest/gtest.h>

#include <string>

#include "settings/profile_under_test.h"
#include "settings/settings.h"

namespace kavelin {
namespace {

class SettingsTest : public ::testing::Test {
 protected:
  // Reads the raw bytes through the same file system, so each check sees exactly what the profile
  // calls wrote.
  std::string SetIni() { return scratch_.Read("Set.ini"); }

  // Declared first because profile_ and dir_ are initialised from it, and members are built in
  // declaration order.
  test::ScratchFiles scratch_;
  std::unique_ptr<platform::ProfileFile> profile_ = test::ProfileUnderTest(scratch_);
  std::string dir_ = test::ScratchFolder(scratch_);
};

TEST_F(SettingsTest, FirstRunGivesTheDefaultsAndWritesOnlyTheMark) {
  const Settings loaded = LoadSettings(*profile_, dir_);
  EXPECT_EQ(loaded, Settings{});
  // Install is false on a first run, yet the load itself writes Install=1 and nothing else.
  EXPECT_FALSE(loaded.Install);
  EXPECT_EQ(SetIni(), "[Set]\r\nInstall=1\r\n");

  // The next start is no first run and writes nothing.
  EXPECT_TRUE(LoadSettings(*profile_, dir_).Install);
  EXPECT_EQ(SetIni(), "[Set]\r\nInstall=1\r\n");
}

TEST_F(SettingsTest, GarbageOrHugeSetIniGivesTheDefaults) {
  std::string binary;
  // 4096 bytes that step through every byte value, with no section header a parser could pick out.
  for (int i = 0; i < 4096; ++i) binary += static_cast<char>((i * 37 + 11) % 256);
  std::string huge;
  while (huge.size() < 10u << 20) huge += "Protect=0 but not in any section, padding padding padding\r\n";
  for (const std::string& contents : {binary, huge}) {
    scratch_.Write("Set.ini", contents);
    Settings defaults;
    EXPECT_EQ(LoadSettings(*profile_, dir_), defaults) << contents.size();
  }
}

TEST_F(SettingsTest, FirstRunThenExitWritesEveryKeyInOrder) {
  // The load marks the install first, so Install=1 leads and the keys the save writes follow it.
  ASSERT_TRUE(SaveSettings(*profile_, dir_, LoadSettings(*profile_, dir_)));
  EXPECT_EQ(SetIni(),
            "[Set]\r\nInstall=1\r\nProtect=1\r\nLogger=1\r\nLoggerType=0\r\nShowMessage=1\r\nMessageType=0\r\n"
            "Sound=0\r\nMinimize=0\r\nAutoStartup=0\r\nMonLocate=0\r\nLargeShow=0\r\n");
}

TEST_F(SettingsTest, ValuesAreReadAsIntegersAndWrittenBackNormalised) {
  scratch_.Write("Set.ini",
                 "[Set]\r\nInstall=3\r\nProtect=5\r\nLogger=abc\r\nLoggerType=7\r\nShowMessage=\r\n"
                 "MessageType=-3\r\nSound=1\r\nMinimize=0x1\r\nMonLocate=2\r\n");
  Settings s = LoadSettings(*profile_, dir_);
  EXPECT_TRUE(s.Install);
  EXPECT_TRUE(s.Protect);
  EXPECT_FALSE(s.Logger);
  EXPECT_EQ(s.LoggerType, 7);
  EXPECT_TRUE(s.ShowMessage);  // an empty value reads as the default
  EXPECT_EQ(s.MessageType, -3);
  EXPECT_TRUE(s.Sound);
  EXPECT_TRUE(s.Minimize);
  EXPECT_FALSE(s.AutoStartup);
  EXPECT_EQ(s.MonLocate, 2);
  EXPECT_FALSE(s.LargeShow);

  s.AutoStartup = true;
  // Install=3 stays as it was, and flags go back as 1 or 0 (Protect=5 becomes 1, Logger=abc
  // becomes 0). Integers keep their values. Keys the file lacked (AutoStartup, LargeShow) are
  // added after the existing ones.
  ASSERT_TRUE(SaveSettings(*profile_, dir_, s));
  EXPECT_EQ(SetIni(),
            "[Set]\r\nInstall=3\r\nProtect=1\r\nLogger=0\r\nLoggerType=7\r\nShowMessage=1\r\n"
            "MessageType=-3\r\nSound=1\r\nMinimize=1\r\nMonLocate=2\r\nAutoStartup=1\r\nLargeShow=0\r\n");
}

TEST_F(SettingsTest, OtherSectionsAndUnknownKeysAreKept) {
  // [set] is taken as the settings section despite its case, and PROTECT=0 counts as Protect; the
  // Protect=1 under [Tail] is not read.
  scratch_.Write("Set.ini", "[Window]\r\nLeft=10\r\n[set]\r\nPROTECT=0\r\nExtra=x\r\n[Tail]\r\nProtect=1\r\n");
  const Settings s = LoadSettings(*profile_, dir_);
  EXPECT_FALSE(s.Protect);
  // Missing keys go at the end of [set], before [Tail], and PROTECT keeps its spelling and value.
  ASSERT_TRUE(SaveSettings(*profile_, dir_, s));
  EXPECT_EQ(SetIni(),
            "[Window]\r\nLeft=10\r\n[set]\r\nPROTECT=0\r\nExtra=x\r\nInstall=1\r\nLogger=1\r\nLoggerType=0\r\n"
            "ShowMessage=1\r\nMessageType=0\r\nSound=0\r\nMinimize=0\r\nAutoStartup=0\r\nMonLocate=0\r\n"
            "LargeShow=0\r\n[Tail]\r\nProtect=1\r\n");
}

TEST(SettingsPathTest, JoinsTheDirectoryAndTheFileName) {
  EXPECT_EQ(SettingsPath("C:\\Tools\\Kavelin"), "C:\\Tools\\Kavelin\\Set.ini");
  // A directory that already ends in a backslash gets no second one.
  EXPECT_EQ(SettingsPath("C:\\"), "C:\\Set.ini");
}

}  // namespace
}  // namespace kavelin
