#pragma once
// The sound cue of the decision prompt: "Kavelin.wav" beside the program,
// played when present and silently skipped otherwise.

#include <string>

#include "platform/file_system.h"
#include "platform/sound_player.h"

namespace kavelin {

// programDirectory followed by "\Kavelin.wav".
[[nodiscard]] std::string TipSoundPath(const std::string& programDirectory);

// Starts the cue and returns at once. Nothing is played and nothing reported
// when the file is missing, is a folder or cannot be played.
void PlayTipSound(platform::FileSystem& files, platform::SoundPlayer& player,
                  const std::string& programDirectory) noexcept;

}  // namespace kavelin
