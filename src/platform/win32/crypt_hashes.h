#pragma once
// What MD5 and SHA-256 share on Windows: one CryptoAPI provider for the whole
// run, and feeding and reading a hash object of it.
#include <windows.h>
#include <wincrypt.h>

#include <cstddef>
#include <span>

#include "platform/win32/unique_handle.h"

namespace kavelin::platform::win32 {

struct CryptHashTraits {
  using Type = HCRYPTHASH;
  static Type Invalid() noexcept { return 0; }
  static void Close(Type h) noexcept { ::CryptDestroyHash(h); }
};
using UniqueCryptHash = UniqueHandle<CryptHashTraits>;

// A new hash object of algorithm (CALG_MD5, CALG_SHA_256); empty when none can be had.
[[nodiscard]] UniqueCryptHash NewCryptHash(ALG_ID algorithm) noexcept;
// Feeds bytes to the hash, in pieces the 32-bit length of the call can take.
[[nodiscard]] bool HashBytes(HCRYPTHASH hash, std::span<const std::byte> bytes) noexcept;
// The hash's value, when it is exactly digest.size() bytes long.
[[nodiscard]] bool HashValue(HCRYPTHASH hash, std::span<std::byte> digest) noexcept;

}  // namespace kavelin::platform::win32
