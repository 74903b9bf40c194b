/*
 * Parses and writes Sha256.dat and keeps its map in memory. mutex_ guards the map and its flags
 * for quick lookups, while writeMutex_ keeps Load and each write one at a time and is always taken
 * before mutex_. Nothing is admitted, kept or written until Load succeeds. Changes only set
 * unwritten_. Flush copies the map, writes the copy outside mutex_, and sets unwritten_ back if
 * writing fails.
 */
#include "rules/sha256_book.h"

#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/diagnostics.h"
#include "common/text.h"
#include "platform/this_thread.h"

namespace kavelin {
namespace {

constexpr std::size_t kMd5Length = 32;
constexpr std::size_t kSha256Length = 64;
// Far more than the rules Kavelin is used with (99 bytes a rule).
constexpr std::uint64_t kMaxFileSize = std::uint64_t{16} << 20;

// The hexadecimal digits in upper case; empty when text is not length of them.
std::string UpperHex(std::string_view text, std::size_t length) {
  if (text.size() != length) return {};
  std::string upper(text);
  for (char& c : upper) {
    // Lower case is raised before the digit test, so "0a" passes as "0A". Any other character
    // empties the result, which callers take as rejection.
    if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return {};
  }
  return upper;
}

}  // namespace

Sha256s ParseSha256s(std::string_view text) {
  Sha256s sha256s;
  for (const std::string_view line : CompleteCrLfLines(text)) {
    const std::size_t tab = line.find('\t');
    if (tab == std::string_view::npos) continue;
    std::string md5 = UpperHex(line.substr(0, tab), kMd5Length);
    // Everything after the first tab is taken, so a line with a second tab fails the length or
    // digit test.
    std::string sha256 = UpperHex(line.substr(tab + 1), kSha256Length);
    if (md5.empty() || sha256.empty()) continue;
    // Keys are upper-case, so a lookup matches only an MD5 given in upper case.
    sha256s[std::move(md5)] = std::move(sha256);
  }
  return sha256s;
}

std::string FormatSha256s(const Sha256s& sha256s) {
  std::string text;
  // Each line holds 32 + 64 digits plus tab, CR and LF: 99 bytes.
  text.reserve(sha256s.size() * (kMd5Length + kSha256Length + 3));
  for (const auto& [md5, sha256] : sha256s) {
    text += md5;
    text += '\t';
    text += sha256;
    text += "\r\n";
  }
  return text;
}

std::string Sha256PathBeside(const std::string& trustPath) {
  const std::size_t slash = trustPath.find_last_of("\\/");
  // For "D:\rules\Trust.dat" this gives "D:\rules\Sha256.dat". A path without a separator gives
  // the bare file name.
  return (slash == std::string::npos ? std::string() : trustPath.substr(0, slash + 1)) + kSha256FileName;
}

Sha256Book::Sha256Book(platform::FileSystem& files, std::string path, WholeFileWriter* writer)
    : files_(files), path_(std::move(path)), writer_(writer) {}

bool Sha256Book::Load() noexcept {
  try {
    // Held throughout, so no Flush writes between reading the file and replacing memory.
    const std::lock_guard write(writeMutex_);
    Sha256s read;
    if (const auto file = files_.Open(path_, platform::FileAccess::Read, platform::FileCreation::OpenExisting)) {
      std::uint64_t size = 0;
      // Failing here returns before memory or loaded_ change.
      if (!file->Size(size) || size > kMaxFileSize) {
        NoteFailure("reading the SHA-256 of the rules failed", platform::LastSystemError());
        return false;
      }
      std::vector<std::byte> bytes(static_cast<std::size_t>(size));
      std::size_t got = 0;
      if (!file->ReadAt(0, bytes, got)) {
        NoteFailure("reading the SHA-256 of the rules failed", platform::LastSystemError());
        return false;
      }
      read = ParseSha256s(std::string_view(reinterpret_cast<const char*>(bytes.data()), got));
    } else if (files_.PathExists(path_)) {
      NoteFailure("opening the SHA-256 of the rules failed", platform::LastSystemError());
      return false;
    }
    const std::lock_guard lock(mutex_);
    sha256s_ = std::move(read);
    loaded_ = true;
    unwritten_ = false;
    return true;
  } catch (...) {
    NoteFailure("no memory to read the SHA-256 of the rules");
    return false;
  }
}

bool Sha256Book::Admit(const FileHashes& hashes) noexcept {
  try {
    const std::lock_guard lock(mutex_);
    if (!loaded_) return false;
    const auto kept = sha256s_.find(hashes.Md5);
    // A kept entry decides alone: the exact text must match, so an empty or different SHA-256 is
    // refused.
    if (kept != sha256s_.end()) return kept->second == hashes.Sha256;
    // Vouched for by MD5 alone, as before the book; learned, so that from
    // now on the rule vouches only for this very file.
    if (!hashes.Md5.empty() && hashes.Sha256.size() == kSha256Length) {
      sha256s_.emplace(hashes.Md5, hashes.Sha256);
      unwritten_ = true;
    }
    return true;
  } catch (...) {
    // Nothing learned, nothing vouched for: the program is asked about.
    NoteFailure("no memory to look up the SHA-256 of a rule");
    return false;
  }
}

bool Sha256Book::Loaded() const noexcept {
  try {
    const std::lock_guard lock(mutex_);
    return loaded_;
  } catch (...) {
    return false;
  }
}

std::optional<std::string> Sha256Book::Sha256Of(const std::string& md5) const noexcept {
  try {
    const std::lock_guard lock(mutex_);
    const auto kept = sha256s_.find(md5);
    if (kept == sha256s_.end()) return std::nullopt;
    return kept->second;
  } catch (...) {
    return std::nullopt;
  }
}

bool Sha256Book::Put(const FileHashes& hashes) noexcept {
  if (hashes.Md5.size() != kMd5Length || hashes.Sha256.size() != kSha256Length) return false;
  try {
    {
      const std::lock_guard lock(mutex_);
      if (!loaded_) return false;
      // Replaces any kept entry, unlike Admit's emplace, and is then written at once.
      sha256s_[hashes.Md5] = hashes.Sha256;
      unwritten_ = true;
    }
    return Flush();
  } catch (...) {
    NoteFailure("no memory to keep the SHA-256 of a rule");
    return false;
  }
}

bool Sha256Book::KeepOnly(const std::function<bool(const std::string& md5)>& stays) noexcept {
  try {
    {
      const std::lock_guard lock(mutex_);
      if (!loaded_) return false;
      for (auto entry = sha256s_.begin(); entry != sha256s_.end();) {
        if (stays(entry->first)) {
          ++entry;
        } else {
          // erase hands back the next entry, which keeps the walk valid.
          entry = sha256s_.erase(entry);
          unwritten_ = true;
        }
      }
    }
    // Also writes what Admit learned earlier, even when nothing was removed; true when nothing is
    // pending.
    return Flush();
  } catch (...) {
    NoteFailure("no memory to forget the SHA-256 of removed rules");
    return false;
  }
}

bool Sha256Book::Flush() noexcept {
  try {
    const std::lock_guard write(writeMutex_);
    Sha256s copy;
    {
      const std::lock_guard lock(mutex_);
      if (!unwritten_) return true;
      copy = sha256s_;
      // Cleared before the write, so changes made while it runs set it again and are written next
      // time.
      unwritten_ = false;
    }
    if (Write(copy)) return true;
    const std::lock_guard lock(mutex_);
    unwritten_ = true;  // tried again at the next write
    return false;
  } catch (...) {
    NoteFailure("no memory to write the SHA-256 of the rules");
    return false;
  }
}

bool Sha256Book::Write(const Sha256s& sha256s) {
  std::string text = FormatSha256s(sha256s);
  if (writer_ != nullptr) {
    writer_->Submit(path_, std::move(text), "rules");
    return true;
  }
  if (ReplaceFileWhole(files_, path_, text)) return true;
  NoteFailure("writing the SHA-256 of the rules failed", platform::LastSystemError());
  return false;
}

void Sha256Book::NoteFailure(const char* what, std::uint32_t error) const noexcept {
  diagnostics::Note({.Source = "rules", .What = what, .Path = path_, .SystemError = error});
}

}  // namespace kavelin
