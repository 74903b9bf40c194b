/*
 * Checks that PlayTipSound, given a file system, a player and the program's folder, plays
 * Kavelin.wav from that folder only when a regular file of that name is there. Each case builds
 * fresh fakes, so nothing played or stored carries into the next case.
 */
#include <gtest/gtest.h>

#include "notify/tip_sound.h"
#include "platform/fake/fake_file_system.h"
#include "platform/fake/fake_sound_player.h"

namespace kavelin {
namespace {

TEST(PlayTipSoundTest, PlaysKavelinWavBesideTheProgramOnlyWhenItIsAFile) {
  struct Case {
    const char* Name;
    bool File;
    bool Folder;
    bool Played;
  } cases[] = {
      {"file", true, false, true},
      {"missing", false, false, false},
      {"folder of that name", false, true, false},
  };
  for (const auto& c : cases) {
    platform::fake::FakeFileSystem files;
    platform::fake::FakeSoundPlayer player;
    if (c.File) {
      files.PutFile("C:\\Kavelin\\Kavelin.wav", "RIFF");
    }
    if (c.Folder) {
      // ASSERT stops the test if the fake will not make the folder, since the case would then only
      // repeat the missing-file case.
      ASSERT_TRUE(files.MakeDirectory("C:\\Kavelin\\Kavelin.wav"));
    }
    PlayTipSound(files, player, "C:\\Kavelin");
    EXPECT_EQ(player.Played.size(), c.Played ? 1u : 0u) << c.Name;
    if (c.Played) {
      // The path played must be the folder, a backslash and the name, so playing any other file
      // still fails.
      EXPECT_EQ(player.Played[0], "C:\\Kavelin\\Kavelin.wav");
    }
  }
}

}  // namespace
}  // namespace kavelin
