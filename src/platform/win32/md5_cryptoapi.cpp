// MD5 on Windows: the CryptoAPI of advapi32 (CALG_MD5).
#include <new>

#include "platform/md5.h"
#include "platform/win32/crypt_hashes.h"

namespace kavelin::platform {
namespace {

// Owns one CryptoAPI hash object. Update can be called any number of times before Finish, and
// Finish succeeds only when the provider's value is exactly as long as Md5Digest.
class CryptoApiMd5 final : public Md5 {
 public:
  explicit CryptoApiMd5(win32::UniqueCryptHash hash) noexcept : hash_(std::move(hash)) {}

  bool Update(std::span<const std::byte> bytes) noexcept override { return win32::HashBytes(hash_.Get(), bytes); }
  bool Finish(Md5Digest& digest) noexcept override { return win32::HashValue(hash_.Get(), digest); }

 private:
  win32::UniqueCryptHash hash_;
};

}  // namespace

std::unique_ptr<Md5> NewMd5() noexcept {
  win32::UniqueCryptHash hash = win32::NewCryptHash(CALG_MD5);
  if (!hash) return nullptr;
  // Null both when no hash object can be had and when the allocation fails, so callers see a
  // single kind of failure.
  return std::unique_ptr<Md5>(new (std::nothrow) CryptoApiMd5(std::move(hash)));
}

}  // namespace kavelin::platform
