#pragma once
// Code signatures of program files: whether a file is signed, whether the
// signature holds, and who signed it. Checked offline: no revocation list or
// certificate is fetched, only what the system has cached counts.

#include <cstdint>
#include <string>

#include "platform/file_system.h"

namespace kavelin::platform {

enum class SignatureState : std::uint8_t {
  Valid,       // signed, the signature holds and its chain ends in a trusted root
  NotTrusted,  // the chain ends in a root this system does not trust, or breaks
  Expired,     // a certificate of the chain had expired when it was checked
  Altered,     // the file is not what was signed
  Revoked,     // a certificate is revoked, as far as the system knows offline
  Invalid,     // signed, but the signature does not hold for another reason
  NotSigned,   // neither signed itself nor listed in a catalogue of the system
};

struct Signature {
  SignatureState State = SignatureState::NotSigned;
  // The signing certificate's subject common name; empty when not signed or
  // when the signature cannot even be read.
  std::string Signer;
  bool FromCatalogue = false;  // signed through a catalogue of the system, not in the file
  std::uint32_t Code = 0;      // the system's result code, for a signature that does not hold
  // The SHA-256 of the signing certificate's public key (its encoded
  // SubjectPublicKeyInfo), 64 upper-case hex digits; empty when not read.
  // Whoever holds that key signed the file, whatever name a certificate
  // gives it: a name is any certificate authority's to hand out again.
  std::string SignerKey;
  friend bool operator==(const Signature&, const Signature&) = default;
};

class Signatures {
 public:
  virtual ~Signatures() = default;
  // Checks the file at path (exactly as the system named it). signature is
  // untouched on failure: the file cannot be opened or read.
  [[nodiscard]] virtual bool Check(const std::string& path, Signature& signature) noexcept = 0;
  // The same for a file open for reading, read through file only: whatever
  // is put at path meanwhile is not what is checked. path names it (to the
  // system's catalogues).
  [[nodiscard]] virtual bool CheckOpen(File& file, const std::string& path, Signature& signature) noexcept = 0;
};

}  // namespace kavelin::platform
