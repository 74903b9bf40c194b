/*
 * Starts a wave file playing without waiting for it, through PlaySoundW from the system folder's
 * winmm.dll, which is looked up on first use.
 */
#include "platform/win32/win32_sound_player.h"

#include <windows.h>
#include <mmsystem.h>

#include "platform/win32/system_dll_loading.h"
#include "platform/win32/wide_text.h"

namespace kavelin::platform::win32 {

bool Win32SoundPlayer::PlayAsync(const std::string& wavePath) noexcept {
  using PlaySoundFunction = BOOL(WINAPI*)(LPCWSTR, HMODULE, DWORD);
  // The static keeps the lookup for the process, so if the function is missing, every call returns
  // false.
  static const auto playSound = SystemFunction<PlaySoundFunction>(L"winmm.dll", "PlaySoundW");
  if (playSound == nullptr) return false;
  try {
    // SND_NODEFAULT makes a missing file give silence rather than the default sound.
    return playSound(Widen(wavePath).c_str(), nullptr, SND_FILENAME | SND_ASYNC | SND_NODEFAULT) != FALSE;
  } catch (...) {
    return false;
  }
}

}  // namespace kavelin::platform::win32
