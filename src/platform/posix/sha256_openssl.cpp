// SHA-256 on the host: OpenSSL's EVP interface, as MD5 is.
#include "platform/posix/evp_digest.h"
#include "platform/sha256.h"

namespace kavelin::platform {

std::unique_ptr<Sha256> NewSha256() noexcept { return posix::NewEvpDigest<Sha256, Sha256Digest>(EVP_sha256()); }

}  // namespace kavelin::platform
