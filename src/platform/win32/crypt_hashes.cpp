#include "platform/win32/crypt_hashes.h"

#include <algorithm>
#include <array>

namespace kavelin::platform::win32 {
namespace {

struct ProviderTraits {
  using Type = HCRYPTPROV;
  static Type Invalid() noexcept { return 0; }
  static void Close(Type h) noexcept { ::CryptReleaseContext(h, 0); }
};
using UniqueProvider = UniqueHandle<ProviderTraits>;

// One provider context for the whole run: acquiring one loads and sets up the
// provider each time, which costs several milliseconds (7 ms under Wine) where
// the hash of a small program takes two, and every held start waits for it.
// Contexts of the base providers serve hashes on any thread. The AES
// provider is the one of the system's own that has SHA-256 beside MD5.
HCRYPTPROV SharedProvider() noexcept {
  static const UniqueProvider provider = [] {
    UniqueProvider acquired;
    // On failure acquired stays empty, and every hash is "cannot be had".
    (void)CryptAcquireContextW(acquired.Put(), nullptr, nullptr, PROV_RSA_AES, CRYPT_VERIFYCONTEXT);
    return acquired;
  }();
  return provider.Get();
}

}  // namespace

UniqueCryptHash NewCryptHash(ALG_ID algorithm) noexcept {
  UniqueCryptHash hash;
  const HCRYPTPROV provider = SharedProvider();
  if (provider == 0 || !CryptCreateHash(provider, algorithm, 0, 0, hash.Put())) return UniqueCryptHash();
  return hash;
}

bool HashBytes(HCRYPTHASH hash, std::span<const std::byte> bytes) noexcept {
  while (!bytes.empty()) {
    const std::size_t piece = std::min<std::size_t>(bytes.size(), 1u << 30);
    if (!CryptHashData(hash, reinterpret_cast<const BYTE*>(bytes.data()), static_cast<DWORD>(piece), 0)) return false;
    bytes = bytes.subspan(piece);
  }
  return true;
}

bool HashValue(HCRYPTHASH hash, std::span<std::byte> digest) noexcept {
  std::array<BYTE, 64> value{};
  DWORD length = static_cast<DWORD>(value.size());
  if (!CryptGetHashParam(hash, HP_HASHVAL, value.data(), &length, 0) || length != digest.size()) return false;
  std::copy_n(reinterpret_cast<const std::byte*>(value.data()), digest.size(), digest.begin());
  return true;
}

}  // namespace kavelin::platform::win32
