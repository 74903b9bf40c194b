// MD5 on Windows: the CryptoAPI of advapi32 (CALG_MD5 from the base provider).
#include <windows.h>
#include <wincrypt.h>

#include <algorithm>
#include <new>

#include "platform/md5.h"
#include "platform/win32/unique_handle.h"

namespace kavelin::platform {
namespace {

struct ProviderTraits {
  using Type = HCRYPTPROV;
  static Type Invalid() noexcept { return 0; }
  static void Close(Type h) noexcept { ::CryptReleaseContext(h, 0); }
};
struct HashTraits {
  using Type = HCRYPTHASH;
  static Type Invalid() noexcept { return 0; }
  static void Close(Type h) noexcept { ::CryptDestroyHash(h); }
};
using UniqueProvider = win32::UniqueHandle<ProviderTraits>;
using UniqueHash = win32::UniqueHandle<HashTraits>;

// One provider context for the whole run: acquiring one loads and sets up the
// provider each time, which costs several milliseconds (7 ms under Wine) where
// the hash of a small program takes two, and every held start waits for it.
// Contexts of the base providers serve hashes on any thread.
HCRYPTPROV SharedProvider() noexcept {
  static const UniqueProvider provider = [] {
    UniqueProvider acquired;
    // On failure acquired stays empty, and every hash is "cannot be had".
    (void)CryptAcquireContextW(acquired.Put(), nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT);
    return acquired;
  }();
  return provider.Get();
}

class CryptoApiMd5 final : public Md5 {
 public:
  explicit CryptoApiMd5(UniqueHash hash) noexcept : hash_(std::move(hash)) {}

  bool Update(std::span<const std::byte> bytes) noexcept override {
    // CryptHashData takes a 32-bit length: feed larger spans in pieces.
    while (!bytes.empty()) {
      const std::size_t piece = std::min<std::size_t>(bytes.size(), 1u << 30);
      if (!CryptHashData(hash_.Get(), reinterpret_cast<const BYTE*>(bytes.data()), static_cast<DWORD>(piece), 0)) {
        return false;
      }
      bytes = bytes.subspan(piece);
    }
    return true;
  }

  bool Finish(Md5Digest& digest) noexcept override {
    BYTE value[16];
    DWORD length = sizeof value;
    if (!CryptGetHashParam(hash_.Get(), HP_HASHVAL, value, &length, 0) || length != digest.size()) return false;
    for (std::size_t i = 0; i < digest.size(); ++i) digest[i] = static_cast<std::byte>(value[i]);
    return true;
  }

 private:
  UniqueHash hash_;
};

}  // namespace

std::unique_ptr<Md5> NewMd5() noexcept {
  const HCRYPTPROV provider = SharedProvider();
  if (provider == 0) return nullptr;
  UniqueHash hash;
  if (!CryptCreateHash(provider, CALG_MD5, 0, 0, hash.Put())) return nullptr;
  return std::unique_ptr<Md5>(new (std::nothrow) CryptoApiMd5(std::move(hash)));
}

}  // namespace kavelin::platform
