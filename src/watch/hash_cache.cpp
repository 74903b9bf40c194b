/*
 * Keeps MD5 hashes of files by path, each trusted only while the open file still reports the
 * identity it had when hashed. entries_ maps a path to its node in order_, a list with the most
 * recently used at the front. Md5Of hashes on a miss and stores the result, while Cached answers
 * only from what is stored.
 */
#include "watch/hash_cache.h"

#include "watch/file_facts.h"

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
    if (const auto found = entries_.find(path); found != entries_.end()) {
      // A stale entry is not erased here; Store overwrites it below when the new hash is kept.
      if (found->second->Identity == before) {
        ++hits_;
        order_.splice(order_.begin(), order_, found->second);
        return found->second->Hash;
      }
    }
    ++misses_;
    const std::string hash = GetOpenFileMd5(*file);
    // Kept only when nothing changed while it was read; an empty hash (an
    // empty or unreadable file) is not kept, so it is asked again next time.
    platform::FileIdentity after;
    if (!hash.empty() && file->Identify(after) && after == before) Store(path, before, hash);
    return hash;
  } catch (...) {
    return {};
  }
}

bool HashCache::Cached(platform::FileSystem& files, const std::string& path, std::string& hash) noexcept {
  try {
    const auto found = entries_.find(path);
    if (found == entries_.end()) return false;
    const auto file = files.Open(path, platform::FileAccess::Read, platform::FileCreation::OpenExisting);
    platform::FileIdentity identity;
    if (!file || !file->Identify(identity) || !(identity == found->second->Identity)) return false;
    ++hits_;
    order_.splice(order_.begin(), order_, found->second);
    hash = found->second->Hash;
    return true;
  } catch (...) {
    return false;
  }
}

void HashCache::Store(const std::string& path, const platform::FileIdentity& identity, const std::string& hash) {
  if (capacity_ == 0) return;
  if (const auto found = entries_.find(path); found != entries_.end()) {
    found->second->Identity = identity;
    found->second->Hash = hash;
    order_.splice(order_.begin(), order_, found->second);
    return;
  }
  // Evicting before the insert keeps the size at most capacity_: at capacity 2, a third path drops
  // the least recently used one.
  if (entries_.size() >= capacity_) {
    entries_.erase(order_.back().Path);
    order_.pop_back();
  }
  order_.push_front(Entry{path, identity, hash});
  entries_.emplace(path, order_.begin());
}

}  // namespace kavelin
