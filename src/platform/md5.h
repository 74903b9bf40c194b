#pragma once
// MD5 (RFC 1321) from a well-kept implementation rather than our own: the
// CryptoAPI on Windows, OpenSSL's libcrypto on the host. Which one is linked is
// decided by the build, so the portable code only sees this interface.

#include <array>
#include <cstddef>
#include <memory>
#include <span>

namespace kavelin::platform {

using Md5Digest = std::array<std::byte, 16>;

// One running MD5 computation: feed it the bytes in as many pieces as wanted.
class Md5 {
 public:
  virtual ~Md5() = default;
  [[nodiscard]] virtual bool Update(std::span<const std::byte> bytes) noexcept = 0;
  // Ends the computation. digest is untouched on failure. No Update after it.
  [[nodiscard]] virtual bool Finish(Md5Digest& digest) noexcept = 0;
};

// A fresh computation; nullptr when the platform cannot provide one.
[[nodiscard]] std::unique_ptr<Md5> NewMd5() noexcept;

}  // namespace kavelin::platform
