#include "facts/hash_cache.h"

#include "common/diagnostics.h"
#include "facts/file_facts.h"

namespace kavelin {

std::string HashCache::Md5Of(platform::FileSystem& files, const std::string& path) noexcept {
  try {
    const auto file = files.Open(path, platform::FileAccess::Read, platform::FileCreation::OpenExisting);
    if (!file) return {};
    platform::FileIdentity before;
    if (!file->Identify(before)) {
      ++misses_;
      return GetOpenFileMd5(*file);  // cannot tell a change: never kept
    }
    if (const std::string* hash = hashes_.Find(path, before)) {
      ++hits_;
      return *hash;
    }
    ++misses_;
    std::string hash = GetOpenFileMd5(*file);
    // Kept only when nothing changed while it was read; an empty hash (an
    // empty or unreadable file) is not kept, so it is asked again next time.
    platform::FileIdentity after;
    if (!hash.empty() && file->Identify(after) && after == before) hashes_.Store(path, before, hash);
    return hash;
  } catch (...) {
    // No hash: the program matches no trust rule and is asked about.
    diagnostics::Note({.Source = "facts", .What = "no memory to hash a program", .Path = path});
    return {};
  }
}

void HashCache::Remember(const std::string& path, const platform::FileIdentity& identity,
                         const std::string& hash) noexcept {
  ++misses_;
  if (hash.empty()) return;
  try {
    hashes_.Store(path, identity, hash);
  } catch (...) {
    // Not kept: the file is read again next time.
    diagnostics::Note({.Source = "facts", .What = "no memory to keep a hash", .Path = path});
  }
}

bool HashCache::Cached(platform::FileSystem& files, const std::string& path, std::string& hash) noexcept {
  try {
    const auto file = files.Open(path, platform::FileAccess::Read, platform::FileCreation::OpenExisting);
    platform::FileIdentity identity;
    if (!file || !file->Identify(identity)) return false;
    const std::string* found = hashes_.Find(path, identity);
    if (found == nullptr) return false;
    ++hits_;
    hash = *found;
    return true;
  } catch (...) {
    diagnostics::Note({.Source = "facts", .What = "no memory to look a hash up", .Path = path});
    return false;
  }
}

}  // namespace kavelin
