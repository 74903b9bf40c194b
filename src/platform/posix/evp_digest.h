#pragma once
// One running digest through OpenSSL's EVP interface, behind whichever of the
// platform's digest interfaces (Md5, Sha256) it serves.
#include <openssl/evp.h>

#include <cstddef>
#include <memory>
#include <new>
#include <span>

namespace kavelin::platform::posix {

struct EvpContextDeleter {
  void operator()(EVP_MD_CTX* context) const noexcept { EVP_MD_CTX_free(context); }
};
using UniqueEvpContext = std::unique_ptr<EVP_MD_CTX, EvpContextDeleter>;

template <class Interface, class Digest>
class EvpDigest final : public Interface {
 public:
  explicit EvpDigest(UniqueEvpContext context) noexcept : context_(std::move(context)) {}

  bool Update(std::span<const std::byte> bytes) noexcept override {
    return EVP_DigestUpdate(context_.get(), bytes.data(), bytes.size()) == 1;
  }

  bool Finish(Digest& digest) noexcept override {
    unsigned char value[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context_.get(), value, &length) != 1 || length != digest.size()) return false;
    for (std::size_t i = 0; i < digest.size(); ++i) digest[i] = static_cast<std::byte>(value[i]);
    return true;
  }

 private:
  UniqueEvpContext context_;
};

// A fresh computation of algorithm; nullptr when OpenSSL cannot start one.
template <class Interface, class Digest>
[[nodiscard]] std::unique_ptr<Interface> NewEvpDigest(const EVP_MD* algorithm) noexcept {
  UniqueEvpContext context(EVP_MD_CTX_new());
  if (!context || EVP_DigestInit_ex(context.get(), algorithm, nullptr) != 1) return nullptr;
  return std::unique_ptr<Interface>(new (std::nothrow) EvpDigest<Interface, Digest>(std::move(context)));
}

}  // namespace kavelin::platform::posix
