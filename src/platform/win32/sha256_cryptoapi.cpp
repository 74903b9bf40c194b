// SHA-256 on Windows: the CryptoAPI of advapi32 (CALG_SHA_256), from the same
// provider as MD5.
#include <new>

#include "platform/sha256.h"
#include "platform/win32/crypt_hashes.h"

namespace kavelin::platform {
namespace {

class CryptoApiSha256 final : public Sha256 {
 public:
  explicit CryptoApiSha256(win32::UniqueCryptHash hash) noexcept : hash_(std::move(hash)) {}

  bool Update(std::span<const std::byte> bytes) noexcept override { return win32::HashBytes(hash_.Get(), bytes); }
  bool Finish(Sha256Digest& digest) noexcept override { return win32::HashValue(hash_.Get(), digest); }

 private:
  win32::UniqueCryptHash hash_;
};

}  // namespace

std::unique_ptr<Sha256> NewSha256() noexcept {
  win32::UniqueCryptHash hash = win32::NewCryptHash(CALG_SHA_256);
  if (!hash) return nullptr;
  return std::unique_ptr<Sha256>(new (std::nothrow) CryptoApiSha256(std::move(hash)));
}

}  // namespace kavelin::platform
