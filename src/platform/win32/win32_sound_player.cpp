#include "platform/win32/win32_sound_player.h"

#include <windows.h>
#include <mmsystem.h>

#include "platform/win32/wide_text.h"

namespace kavelin::platform::win32 {

bool Win32SoundPlayer::PlayAsync(const std::string& wavePath) noexcept {
  try {
    return PlaySoundW(Widen(wavePath).c_str(), nullptr, SND_FILENAME | SND_ASYNC | SND_NODEFAULT) != FALSE;
  } catch (...) {
    return false;
  }
}

}  // namespace kavelin::platform::win32
