#include "notify/tip_sound.h"

#include "common/file_exists.h"

namespace kavelin {

std::string TipSoundPath(const std::string& programDirectory) { return programDirectory + "\\Kavelin.wav"; }

void PlayTipSound(platform::FileSystem& files, platform::SoundPlayer& player,
                  const std::string& programDirectory) noexcept {
  try {
    const std::string path = TipSoundPath(programDirectory);
    if (FileExists(files, path)) (void)player.PlayAsync(path);
  } catch (...) {
    // A cue that cannot be played is no reason to trouble the user.
  }
}

}  // namespace kavelin
