#pragma once
// One WinVerifyTrust check under the Authenticode policy, offline: no user
// interface, no revocation check, no URL fetched (only what the system has
// cached). The state the check leaves is closed when the object ends, so that
// the signer can be read from it in between.
#include <windows.h>
#include <wincrypt.h>  // not in <windows.h> when it is lean
#include <wintrust.h>

#include <string>

#include "platform/signatures.h"

namespace kavelin::platform::win32 {

class TrustVerification {
 public:
  // data names the subject (a file or a catalogue member, with its union
  // choice); everything else in it is set here. data must outlive this.
  explicit TrustVerification(WINTRUST_DATA& data) noexcept;
  ~TrustVerification();
  TrustVerification(const TrustVerification&) = delete;
  TrustVerification& operator=(const TrustVerification&) = delete;

  // WinVerifyTrust's result; for a signature it finds valid, the result of
  // the Authenticode policy on the chains it built (see the .cpp).
  [[nodiscard]] LONG Result() const noexcept { return result_; }
  // The thread's last error right after the check: it tells a file without a
  // signature from one whose signature cannot be read (both TRUST_E_NOSIGNATURE).
  [[nodiscard]] DWORD LastError() const noexcept { return lastError_; }
  // The signing certificate's subject common name (its display name when it
  // has none); empty when the check kept no signer. Throws only bad_alloc.
  [[nodiscard]] std::string Signer() const;
  // The SHA-256 of the signing certificate's encoded public key, in hex; empty
  // when the check kept no signer or the key cannot be encoded or hashed.
  // Throws only bad_alloc.
  [[nodiscard]] std::string SignerKey() const;
  // The state, signer, key and code of a signature that was found, by the result.
  [[nodiscard]] Signature FoundSignature() const;

 private:
  // The signing certificate the check kept; nullptr when it kept none. It
  // lives as long as the check's state.
  [[nodiscard]] PCCERT_CONTEXT Leaf() const noexcept;

  WINTRUST_DATA& data_;
  LONG result_ = 0;
  DWORD lastError_ = 0;
};

}  // namespace kavelin::platform::win32
