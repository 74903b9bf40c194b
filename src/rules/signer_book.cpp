/*
 * Parses and writes Signers.dat and keeps nothing in memory. Each lookup reads and parses the
 * whole file again. Put and Forget read it, change the map and write the whole text back over the
 * file in place. Parsing and Put share the same checks, so any line Put writes is one ParseSigners
 * keeps.
 */
#include "rules/signer_book.h"

#include <cstddef>
#include <vector>

#include "common/diagnostics.h"
#include "common/text.h"
#include "platform/this_thread.h"

namespace kavelin {

namespace {

constexpr std::size_t kHashLength = 32;
constexpr std::size_t kKeyLength = 64;
// A name longer than 1024 bytes is neither read nor kept.
constexpr std::size_t kMaxSignerLength = 1024;

bool IsHexText(std::string_view text, std::size_t length) noexcept {
  if (text.size() != length) return false;
  for (const char c : text) {
    const bool hex = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
    if (!hex) return false;
  }
  return true;
}

bool IsHashText(std::string_view text) noexcept { return IsHexText(text, kHashLength); }

bool IsPlainLine(std::string_view text) noexcept {
  for (const char c : text) {
    // Bytes below 0x20 other than tab are refused, so a CR or LF cannot split a line.
    if (static_cast<unsigned char>(c) < 0x20 && c != '\t') return false;
  }
  return true;
}

// A name that fits on its line, and a key that is whole or absent.
bool IsKeepable(std::string_view name, std::string_view key) noexcept {
  // The tab is refused in a name only, since it separates the name from the key.
  return !name.empty() && name.size() <= kMaxSignerLength && IsPlainLine(name) &&
         name.find('\t') == std::string_view::npos && (key.empty() || IsHexText(key, kKeyLength));
}

}  // namespace

Signers ParseSigners(std::string_view text) {
  Signers signers;
  for (const std::string_view line : CompleteCrLfLines(text)) {
    const std::size_t tab = line.find('\t');
    if (tab == std::string_view::npos) continue;
    const std::string_view hash = line.substr(0, tab);
    std::string_view name = line.substr(tab + 1);
    std::string_view key;
    // The second tab ends the name and the key takes the rest, so a third tab fails the key's hex
    // test.
    if (const std::size_t keyTab = name.find('\t'); keyTab != std::string_view::npos) {
      key = name.substr(keyTab + 1);
      name = name.substr(0, keyTab);
      if (key.empty()) continue;  // a tab promises a key
    }
    if (!IsHashText(hash) || !IsKeepable(name, key)) continue;
    // The hash is kept as written, so lookups by hash compare exact text, case included.
    std::string upperKey(key);  // the way Kavelin writes it, so that keys compare as text
    for (char& c : upperKey) {
      if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
    }
    signers[std::string(hash)] = KeptSigner{std::string(name), std::move(upperKey)};
  }
  return signers;
}

std::string FormatSigners(const Signers& signers) {
  std::string text;
  for (const auto& [hash, signer] : signers) {
    text += hash;
    text += '\t';
    text += signer.Name;
    // An empty key drops its tab too, which gives the older two-field line.
    if (!signer.Key.empty()) {
      text += '\t';
      text += signer.Key;
    }
    text += "\r\n";
  }
  return text;
}

SignerBook::SignerBook(platform::FileSystem& files, std::string path) : files_(files), path_(std::move(path)) {}

std::optional<KeptSigner> SignerBook::SignerOf(const std::string& hash) noexcept {
  try {
    Signers signers;
    if (!Read(signers)) return std::nullopt;
    const auto found = signers.find(hash);
    if (found == signers.end()) return std::nullopt;
    return found->second;
  } catch (...) {
    NoteFailure("no memory to read the signers");
    return std::nullopt;
  }
}

Signers SignerBook::All() noexcept {
  try {
    Signers signers;
    if (Read(signers)) return signers;
  } catch (...) {
    NoteFailure("no memory to read the signers");
  }
  return {};
}

bool SignerBook::Put(const std::string& hash, const KeptSigner& signer) noexcept {
  try {
    if (!IsHashText(hash) || !IsKeepable(signer.Name, signer.Key)) return false;
    Signers signers;
    (void)Read(signers);  // a missing or unreadable book starts afresh
    signers[hash] = signer;
    return Write(signers);
  } catch (...) {
    NoteFailure("no memory to keep a signer");
    return false;
  }
}

bool SignerBook::Forget(const std::string& hash) noexcept {
  try {
    Signers signers;
    // Nothing readable means nothing to forget, and the file is not written.
    if (!Read(signers)) return true;
    // A hash that was not kept leaves the file untouched.
    if (signers.erase(hash) == 0) return true;
    return Write(signers);
  } catch (...) {
    NoteFailure("no memory to forget a signer");
    return false;
  }
}

bool SignerBook::Read(Signers& signers) {
  const auto file = files_.Open(path_, platform::FileAccess::Read, platform::FileCreation::OpenExisting);
  std::uint64_t size = 0;
  // 4 << 20 is 4 MiB. A missing file fails here like any other.
  if (!file || !file->Size(size) || size > (std::uint64_t{4} << 20)) return false;
  std::vector<std::byte> bytes(static_cast<std::size_t>(size));
  std::size_t got = 0;
  // Only the got bytes that were read are parsed.
  if (!file->ReadAt(0, bytes, got)) return false;
  signers = ParseSigners(std::string_view(reinterpret_cast<const char*>(bytes.data()), got));
  return true;
}

bool SignerBook::Write(const Signers& signers) {
  const std::string text = FormatSigners(signers);
  // CreateAlways empties the file before the text is written at its start.
  const auto file = files_.Open(path_, platform::FileAccess::Write, platform::FileCreation::CreateAlways);
  if (file && file->WriteAt(0, std::as_bytes(std::span(text.data(), text.size())))) return true;
  NoteFailure("writing the signers failed", platform::LastSystemError());
  return false;
}

void SignerBook::NoteFailure(const char* what, std::uint32_t error) const noexcept {
  diagnostics::Note({.Source = "rules", .What = what, .Path = path_, .SystemError = error});
}

}  // namespace kavelin
