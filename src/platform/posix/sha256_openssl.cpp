// SHA-256 on the host: OpenSSL's EVP interface, as MD5 is.
#include <openssl/evp.h>

#include <new>

#include "platform/sha256.h"

namespace kavelin::platform {
namespace {

struct ContextDeleter {
  void operator()(EVP_MD_CTX* context) const noexcept { EVP_MD_CTX_free(context); }
};
using UniqueContext = std::unique_ptr<EVP_MD_CTX, ContextDeleter>;

class OpenSslSha256 final : public Sha256 {
 public:
  explicit OpenSslSha256(UniqueContext context) noexcept : context_(std::move(context)) {}

  bool Update(std::span<const std::byte> bytes) noexcept override {
    return EVP_DigestUpdate(context_.get(), bytes.data(), bytes.size()) == 1;
  }

  bool Finish(Sha256Digest& digest) noexcept override {
    unsigned char value[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context_.get(), value, &length) != 1 || length != digest.size()) return false;
    for (std::size_t i = 0; i < digest.size(); ++i) digest[i] = static_cast<std::byte>(value[i]);
    return true;
  }

 private:
  UniqueContext context_;
};

}  // namespace

std::unique_ptr<Sha256> NewSha256() noexcept {
  UniqueContext context(EVP_MD_CTX_new());
  if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1) return nullptr;
  return std::unique_ptr<Sha256>(new (std::nothrow) OpenSslSha256(std::move(context)));
}

}  // namespace kavelin::platform
