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
    read.Md5 = GetOpenFileMd5(*file);  // cannot tell a change: never kept
    return;
  }
  if (known && before.HasUsn && known->Identity == before) {
    read.Md5 = known->Md5;
    read.Unchanged = before;
    read.Reused = true;
    return;
  }
  read.Md5 = GetOpenFileMd5(*file);
  // Kept only when nothing changed while it was read.
  platform::FileIdentity after;
  if (file->Identify(after) && after == before) read.Unchanged = before;
}

}  // namespace

HashRead Md5Reusing(platform::FileSystem& files, const std::string& path,
                    const std::optional<KnownHash>& known) noexcept {
  HashRead read;
  try {
    ReadHash(read, files, path, known);
  } catch (...) {
    read = HashRead{};  // no hash: the program matches no trust rule and is asked about
  }
  return read;
}

std::string HashCache::Md5Of(platform::FileSystem& files, const std::string& path) noexcept {
  try {
    HashRead read = Md5Reusing(files, path, Known(path));
    Learn(path, read);
    return std::move(read.Md5);
  } catch (...) {
    // No hash: the program matches no trust rule and is asked about.
    diagnostics::Note({.Source = "facts", .What = "no memory to hash a program", .Path = path});
    return {};
  }
}

std::optional<KnownHash> HashCache::Known(const std::string& path) const {
  platform::FileIdentity identity;
  const std::string* hash = hashes_.Peek(path, identity);
  if (hash == nullptr) return std::nullopt;
  return KnownHash{identity, *hash};
}

void HashCache::Learn(const std::string& path, const HashRead& read) noexcept {
  if (!read.Reused) {
    // An empty hash (an empty or unreadable file) is not kept, so it is asked again next time.
    if (read.Unchanged) {
      Remember(path, *read.Unchanged, read.Md5);
    } else {
      ++misses_;
    }
    return;
  }
  ++hits_;
  try {
    // Used again: kept the longest; stored anew when it was dropped meanwhile.
    if (hashes_.Find(path, *read.Unchanged) == nullptr) hashes_.Store(path, *read.Unchanged, read.Md5);
  } catch (...) {
    diagnostics::Note({.Source = "facts", .What = "no memory to keep a hash", .Path = path});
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
    platform::FileIdentity known;
    if (hashes_.Peek(path, known) == nullptr) return false;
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
