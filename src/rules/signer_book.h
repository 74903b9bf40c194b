#pragma once
// Signers.dat beside Trust.dat: who signed each file Kavelin made a rule for,
// by the rule's hash, so that an update of a trusted program can be told
// signed by the same key after the old file is gone. Trust.dat's records
// stay as they are.
//
// One line per hash, UTF-8: the 32 characters of the hash, a tab, the
// signer's name, a tab and the 64 hex digits of the SHA-256 of the signing
// certificate's public key, CR LF. Lines written before keys were kept have
// no tab and key: they still name the signer, but prove no key. A line not
// of either form (a partial write, another program's garbage) is ignored; a
// later line for a hash replaces an earlier.

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace kavelin {

struct KeptSigner {
  std::string Name;  // shown in the rule manager and in the prompt's notes
  std::string Key;   // as platform::Signature::SignerKey; empty when none was kept
  friend bool operator==(const KeptSigner&, const KeptSigner&) = default;
};

using Signers = std::map<std::string, KeptSigner>;  // hash → signer

[[nodiscard]] Signers ParseSigners(std::string_view text);
[[nodiscard]] std::string FormatSigners(const Signers& signers);

class SignerBook {
 public:
  SignerBook(platform::FileSystem& files, std::string path);

  // The signer kept for the hash; nullopt when none is (or the file cannot be read).
  [[nodiscard]] std::optional<KeptSigner> SignerOf(const std::string& hash) noexcept;
  // Every signer kept; empty when none is (or the file cannot be read).
  [[nodiscard]] Signers All() noexcept;
  // Keeps signer for hash (replacing what was kept). False when not written.
  bool Put(const std::string& hash, const KeptSigner& signer) noexcept;
  // Forgets the hash; true also when it was not kept.
  bool Forget(const std::string& hash) noexcept;

 private:
  // Both throw only for want of memory; the public calls catch that.
  [[nodiscard]] bool Read(Signers& signers);
  // Notes a file that cannot be written.
  [[nodiscard]] bool Write(const Signers& signers);
  void NoteFailure(const char* what, std::uint32_t error = 0) const noexcept;

  platform::FileSystem& files_;
  std::string path_;
};

}  // namespace kavelin
