#pragma once
// SHA-256 (FIPS 180-4) from the same well-kept implementations as MD5 (see
// md5.h): an MD5 collision is made in seconds, so a trust rule checks the
// file's SHA-256 beside the MD5 that Trust.dat keeps.

#include <array>
#include <cstddef>
#include <memory>
#include <span>

namespace kavelin::platform {

using Sha256Digest = std::array<std::byte, 32>;

// One running SHA-256 computation: feed it the bytes in as many pieces as wanted.
class Sha256 {
 public:
  virtual ~Sha256() = default;
  [[nodiscard]] virtual bool Update(std::span<const std::byte> bytes) noexcept = 0;
  // Ends the computation. digest is untouched on failure. No Update after it.
  [[nodiscard]] virtual bool Finish(Sha256Digest& digest) noexcept = 0;
};

// A fresh computation; nullptr when the platform cannot provide one.
[[nodiscard]] std::unique_ptr<Sha256> NewSha256() noexcept;

}  // namespace kavelin::platform
