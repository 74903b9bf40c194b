#include "facts/file_facts.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "common/file_exists.h"
#include "common/text.h"
#include "platform/ansi_codec.h"
#include "platform/md5.h"
#include "platform/sha256.h"

namespace kavelin {
namespace {

// Large enough that a program file takes few reads, small enough that hashing
// the watch's two files per new process costs little memory.
constexpr std::size_t kHashBlockSize = std::size_t{256} * 1024;

std::string DigestText(platform::Md5& md5) {
  platform::Md5Digest digest{};
  if (!md5.Finish(digest)) return {};
  return BytesToHex(digest);
}

std::string DigestText(platform::Sha256& sha256) {
  platform::Sha256Digest digest{};
  if (!sha256.Finish(digest)) return {};
  return BytesToHex(digest);
}

// Hands the file to update block by block. False for an empty file (it has
// no hash), a read that fails or comes short, or an update that fails.
template <typename Update>
bool HashBlocks(platform::File& file, Update update) {
  std::uint64_t size = 0;
  if (!file.Size(size) || size == 0) return false;
  std::vector<std::byte> block(static_cast<std::size_t>(std::min<std::uint64_t>(size, kHashBlockSize)));
  // Hash exactly the length measured at the start; a file that shrinks
  // meanwhile has no hash rather than a wrong one.
  for (std::uint64_t offset = 0; offset < size;) {
    const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(size - offset, block.size()));
    std::size_t got = 0;
    if (!file.ReadAt(offset, std::span(block).first(wanted), got) || got != wanted) return false;
    if (!update(std::span<const std::byte>(block).first(got))) return false;
    offset += got;
  }
  return true;
}

// The first maxBytes bytes of ANSI text, less a double-byte character the cut would split.
std::string CutAnsi(const std::string& ansi, std::size_t maxBytes) {
  std::size_t kept = 0;
  while (kept < ansi.size()) {
    const std::size_t length =
        (platform::IsAnsiLeadByte(static_cast<unsigned char>(ansi[kept])) && kept + 1 < ansi.size()) ? 2 : 1;
    if (kept + length > maxBytes) break;
    kept += length;
  }
  return ansi.substr(0, kept);
}

}  // namespace

std::string BytesToHex(std::span<const std::byte> bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  text.reserve(bytes.size() * 2);
  for (const std::byte b : bytes) {
    const auto value = std::to_integer<unsigned>(b);
    text += kDigits[value >> 4];
    text += kDigits[value & 0xF];
  }
  return text;
}

std::string Md5Hex(std::span<const std::byte> bytes) {
  const auto md5 = platform::NewMd5();
  if (!md5 || !md5->Update(bytes)) return {};
  return DigestText(*md5);
}

std::string Sha256Hex(std::span<const std::byte> bytes) {
  const auto sha256 = platform::NewSha256();
  if (!sha256 || !sha256->Update(bytes)) return {};
  return DigestText(*sha256);
}

FileHashes GetFileHashes(platform::FileSystem& files, const std::string& path) noexcept {
  const auto file = files.Open(path, platform::FileAccess::Read, platform::FileCreation::OpenExisting);
  return file ? GetOpenFileHashes(*file) : FileHashes();
}

FileHashes GetOpenFileHashes(platform::File& file) noexcept {
  try {
    const auto md5 = platform::NewMd5();
    const auto sha256 = platform::NewSha256();
    if (!md5 || !sha256) return {};
    // Both take each block as it is read: they are of the very same bytes.
    if (!HashBlocks(file,
                    [&](std::span<const std::byte> block) { return md5->Update(block) && sha256->Update(block); })) {
      return {};
    }
    FileHashes hashes{DigestText(*md5), DigestText(*sha256)};
    if (hashes.Md5.empty() || hashes.Sha256.empty()) return {};
    return hashes;
  } catch (...) {
    return {};
  }
}

std::string GetFileMd5(platform::FileSystem& files, const std::string& path) noexcept {
  const auto file = files.Open(path, platform::FileAccess::Read, platform::FileCreation::OpenExisting);
  return file ? GetOpenFileMd5(*file) : std::string();
}

std::string GetOpenFileMd5(platform::File& file) noexcept {
  try {
    const auto md5 = platform::NewMd5();
    if (!md5 || !HashBlocks(file, [&](std::span<const std::byte> block) { return md5->Update(block); })) return {};
    return DigestText(*md5);
  } catch (...) {
    return {};
  }
}

std::string GetVersionString(platform::FileSystem& files, platform::FileVersionInfo& versions, const std::string& path,
                             const std::string& name) noexcept {
  try {
    if (!FileExists(files, path)) return {};
    std::vector<std::byte> data;
    if (!versions.Load(path, data)) return {};
    std::vector<platform::VersionTranslation> translations;
    if (!versions.QueryTranslations(data, translations) || translations.empty()) return {};
    // Only the first translation is asked; its key is language then code page, "%04X%04X".
    char key[16];
    std::snprintf(key, sizeof key, "%04X%04X", static_cast<unsigned>(translations.front().Language),
                  static_cast<unsigned>(translations.front().CodePage));
    std::string value;
    if (!versions.QueryString(data, std::string("\\StringFileInfo\\") + key + "\\" + name, value)) return {};
    return platform::AnsiToUtf8(CutAnsi(platform::Utf8ToAnsi(CutAtNul(value)), kVersionStringMaxBytes));
  } catch (...) {
    return {};
  }
}

}  // namespace kavelin
