#pragma once
// Where a 32-bit program running under 64-bit Windows finds the 32-bit PEB of
// another process. Windows answers ProcessWow64Information with that PEB's
// address for a 32-bit process and 0 for a 64-bit one. Wine (before its new
// WoW64) answers only 1 or 0, and gives the 32-bit PEB through
// ProcessBasicInformation instead. No PEB lies in the first 64 KiB, which is
// never mapped, so an answer below it is a yes without an address.

#include <cstdint>

namespace kavelin::platform::win32 {

inline constexpr std::uintptr_t kLowestMappedAddress = 0x10000;

// The 32-bit PEB given both answers (basicPeb: ProcessBasicInformation's
// PebBaseAddress, 0 when it was not asked or failed); 0 when the process has
// none a 32-bit program can read (it is a 64-bit process).
[[nodiscard]] constexpr std::uintptr_t Wow64PebOf(std::uintptr_t wow64Answer, std::uintptr_t basicPeb) noexcept {
  if (wow64Answer == 0) return 0;
  if (wow64Answer >= kLowestMappedAddress) return wow64Answer;
  return basicPeb >= kLowestMappedAddress ? basicPeb : 0;
}

}  // namespace kavelin::platform::win32
