/*
 * Declares the Win32 SoundPlayer, which starts a wave file playing asynchronously.
 */
#pragma once
#include "platform/sound_player.h"

namespace kavelin::platform::win32 {

class Win32SoundPlayer final : public SoundPlayer {
 public:
  bool PlayAsync(const std::string& wavePath) noexcept override;
};

}  // namespace kavelin::platform::win32
