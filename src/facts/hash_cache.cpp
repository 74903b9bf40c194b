#include "facts/hash_cache.h"

#include "common/diagnostics.h"
#include "facts/file_facts.h"

namespace kavelin {

namespace {

void ReadHash(HashRead& read, platform::FileSystem& files, const std::string& path,
              const std::optional<KnownHash>& known) {
  const auto file = files.Open(path, platform::FileAccess::Read, platform::FileCreation::OpenExisting);
  if (!file) return;
  platform::FileIdentity before;
  if (!file->Identify(before)) {
    read.Hashes = GetOpenFileHashes(*file);  // cannot tell a change: never kept
    return;
  }
  if (known && before.HasUsn && known->Identity == before) {
    read.Hashes = known->Hashes;
    read.Unchanged = before;
    read.Reused = true;
    return;
  }
  read.Hashes = GetOpenFileHashes(*file);
  // Kept only when nothing changed while it was read.
  platform::FileIdentity after;
  if (file->Identify(after) && after == before) read.Unchanged = before;
}

}  // namespace

HashRead HashesReusing(platform::FileSystem& files, const std::string& path,
                       const std::optional<KnownHash>& known) noexcept {
  HashRead read;
  try {
    ReadHash(read, files, path, known);
  } catch (...) {
    read = HashRead{};  // no hash: the program matches no trust rule and is asked about
  }
  return read;
}

FileHashes HashCache::HashesOf(platform::FileSystem& files, const std::string& path) noexcept {
  try {
    HashRead read = HashesReusing(files, path, Known(path));
    Learn(path, read);
    return std::move(read.Hashes);
  } catch (...) {
    // No hash: the program matches no trust rule and is asked about.
    diagnostics::Note({.Source = "facts", .What = "no memory to hash a program", .Path = path});
    return {};
  }
}

std::optional<KnownHash> HashCache::Known(const std::string& path) const {
  platform::FileIdentity identity;
  const FileHashes* hashes = hashes_.Peek(path, identity);
  if (hashes == nullptr) return std::nullopt;
  return KnownHash{identity, *hashes};
}

void HashCache::Learn(const std::string& path, const HashRead& read) noexcept {
  if (!read.Reused) {
    // An empty hash (an empty or unreadable file) is not kept, so it is asked again next time.
    if (read.Unchanged) {
      Remember(path, *read.Unchanged, read.Hashes);
    } else {
      ++misses_;
    }
    return;
  }
  ++hits_;
  try {
    // Used again: kept the longest; stored anew when it was dropped meanwhile.
    if (hashes_.Find(path, *read.Unchanged) == nullptr) hashes_.Store(path, *read.Unchanged, read.Hashes);
  } catch (...) {
    diagnostics::Note({.Source = "facts", .What = "no memory to keep a hash", .Path = path});
  }
}

void HashCache::Remember(const std::string& path, const platform::FileIdentity& identity,
                         const FileHashes& hashes) noexcept {
  ++misses_;
  if (hashes.Md5.empty()) return;
  try {
    hashes_.Store(path, identity, hashes);
  } catch (...) {
    // Not kept: the file is read again next time.
    diagnostics::Note({.Source = "facts", .What = "no memory to keep a hash", .Path = path});
  }
}

bool HashCache::Cached(platform::FileSystem& files, const std::string& path, FileHashes& hashes) noexcept {
  try {
    if (!Knows(path)) return false;
    const auto file = files.Open(path, platform::FileAccess::Read, platform::FileCreation::OpenExisting);
    platform::FileIdentity identity;
    if (!file || !file->Identify(identity)) return false;
    return CachedFor(path, identity, hashes);
  } catch (...) {
    diagnostics::Note({.Source = "facts", .What = "no memory to look a hash up", .Path = path});
    return false;
  }
}

bool HashCache::Knows(const std::string& path) const noexcept {
  try {
    platform::FileIdentity known;
    return hashes_.Peek(path, known) != nullptr;
  } catch (...) {
    return false;
  }
}

bool HashCache::CachedFor(const std::string& path, const platform::FileIdentity& identity,
                          FileHashes& hashes) noexcept {
  try {
    const FileHashes* found = hashes_.Find(path, identity);
    if (found == nullptr) return false;
    ++hits_;
    hashes = *found;
    return true;
  } catch (...) {
    diagnostics::Note({.Source = "facts", .What = "no memory to look a hash up", .Path = path});
    return false;
  }
}

}  // namespace kavelin
