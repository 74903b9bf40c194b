#include "facts/hash_cache.h"

#include "common/diagnostics.h"

namespace kavelin {

FileHashes HashCache::HashesOf(platform::FileSystem& files, const std::string& path) noexcept {
  try {
    const auto file = files.Open(path, platform::FileAccess::Read, platform::FileCreation::OpenExisting);
    if (!file) return {};
    platform::FileIdentity before;
    if (!file->Identify(before)) {
      ++misses_;
      return GetOpenFileHashes(*file);  // cannot tell a change: never kept
    }
    if (const FileHashes* hashes = hashes_.Find(path, before)) {
      ++hits_;
      return *hashes;
    }
    ++misses_;
    FileHashes hashes = GetOpenFileHashes(*file);
    // Kept only when nothing changed while it was read; no hash (an empty or
    // unreadable file) is not kept, so it is asked again next time.
    platform::FileIdentity after;
    if (!hashes.Md5.empty() && file->Identify(after) && after == before) hashes_.Store(path, before, hashes);
    return hashes;
  } catch (...) {
    // No hash: the program matches no trust rule and is asked about.
    diagnostics::Note({.Source = "facts", .What = "no memory to hash a program", .Path = path});
    return {};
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
    const auto file = files.Open(path, platform::FileAccess::Read, platform::FileCreation::OpenExisting);
    platform::FileIdentity identity;
    if (!file || !file->Identify(identity)) return false;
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
