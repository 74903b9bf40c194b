// MD5 on the host: OpenSSL's EVP interface.
#include "platform/md5.h"
#include "platform/posix/evp_digest.h"

namespace kavelin::platform {

std::unique_ptr<Md5> NewMd5() noexcept { return posix::NewEvpDigest<Md5, Md5Digest>(EVP_md5()); }

}  // namespace kavelin::platform
