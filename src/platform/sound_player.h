#pragma once
// Playing a sound file without waiting for it.

#include <string>

namespace kavelin::platform {

class SoundPlayer {
 public:
  virtual ~SoundPlayer() = default;
  // Starts playing the wave file and returns at once. Plays nothing, not even
  // the system's default sound, when the file cannot be played; false then.
  [[nodiscard]] virtual bool PlayAsync(const std::string& wavePath) noexcept = 0;
};

}  // namespace kavelin::platform
