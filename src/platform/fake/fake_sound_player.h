#pragma once
// Sounds for host tests: every file asked to play is recorded.

#include <string>
#include <vector>

#include "platform/sound_player.h"

namespace kavelin::platform::fake {

class FakeSoundPlayer final : public SoundPlayer {
 public:
  bool PlayAsync(const std::string& wavePath) noexcept override {
    try {
      Played.push_back(wavePath);
    } catch (...) {
      return false;
    }
    return true;
  }
  std::vector<std::string> Played;
};

}  // namespace kavelin::platform::fake
