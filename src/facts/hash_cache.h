#pragma once
// The MD5 hashes of the program files the watch has read, kept while the
// files stay as they were. Nearly every new process has the same parent (the
// shell) and many run the same program again; hashing both files in full for
// each one is most of the time it takes to examine a process.
//
// A hash is reused only when the file's identity is what it was when it was
// hashed (see FileIdentityCache); anything else reads the file again. So the
// answer is always the hash of the file as it stands. On a volume that keeps
// no change journal (FAT, exFAT, shares, Wine) nothing is kept: HashesOf reads
// the file every time and Cached always answers false.
//
// The cache itself belongs to one thread. A reader on another thread is
// handed what the cache knows of a file (Known), reads through its own file
// system (HashesReusing), and what it read is learnt back on the cache's thread
// (Learn).

#include <cstddef>
#include <optional>
#include <string>

#include "platform/file_system.h"
#include "facts/file_facts.h"
#include "facts/file_identity_cache.h"

namespace kavelin {

[[nodiscard]] inline std::size_t HeldBytes(const FileHashes& value) noexcept {
  return value.Md5.size() + value.Sha256.size();
}

// Hashes the cache holds, with the identity of the file they were read from.
struct KnownHash {
  platform::FileIdentity Identity;
  FileHashes Hashes;
};

// One read of a file's hashes against what the cache knew of it.
struct HashRead {
  FileHashes Hashes;  // as GetFileHashes gives them
  // The file's identity, where it stayed the same while it was read (or the
  // known hash was reused for it): only such a hash may be kept.
  std::optional<platform::FileIdentity> Unchanged;
  bool Reused = false;  // the known hashes, the file being as it was then; nothing read
};

// What GetFileHashes gives for the file, reusing known's hashes while the
// file's identity is still known's.
[[nodiscard]] HashRead HashesReusing(platform::FileSystem& files, const std::string& path,
                                     const std::optional<KnownHash>& known) noexcept;

class HashCache {
 public:
  static constexpr std::size_t kDefaultCapacity = 4096;
  // 4 MiB: the 4096 entries at the paths programs usually have (about 1 MiB
  // in all) fit well; paths tens of thousands of characters long take room
  // from the others instead of growing the cache.
  static constexpr std::size_t kDefaultCapacityBytes = std::size_t{4} << 20;

  explicit HashCache(std::size_t capacity = kDefaultCapacity,
                     std::size_t capacityBytes = kDefaultCapacityBytes) noexcept
      : hashes_(capacity, capacityBytes) {}

  // What GetFileHashes gives for the file, read again only when it has changed.
  [[nodiscard]] FileHashes HashesOf(platform::FileSystem& files, const std::string& path) noexcept;
  // The hashes when the cache holds them for the file as it stands; false,
  // and nothing read but the file's identity, otherwise. A path the cache
  // holds nothing for is answered from memory, without opening the file.
  [[nodiscard]] bool Cached(platform::FileSystem& files, const std::string& path, FileHashes& hashes) noexcept;
  // The two halves of Cached, for a caller that has the file's identity read
  // elsewhere: whether the cache holds anything for path (from memory), and
  // the hashes when it holds them for the file with that identity.
  [[nodiscard]] bool Knows(const std::string& path) const noexcept;
  [[nodiscard]] bool CachedFor(const std::string& path, const platform::FileIdentity& identity,
                               FileHashes& hashes) noexcept;
  // What the cache holds for path, from memory alone (the file is not looked
  // at), for a reader on another thread to hand to HashesReusing.
  [[nodiscard]] std::optional<KnownHash> Known(const std::string& path) const;
  // Keeps what a reader learnt of the file at path.
  void Learn(const std::string& path, const HashRead& read) noexcept;
  // Keeps hashes read elsewhere from the file at path while it had identity
  // (ExamineProgramImage reads them through a handle no writer can get past).
  void Remember(const std::string& path, const platform::FileIdentity& identity, const FileHashes& hashes) noexcept;

  [[nodiscard]] std::size_t Size() const noexcept { return hashes_.Size(); }
  // What the kept entries take, as the bound counts it.
  [[nodiscard]] std::size_t Bytes() const noexcept { return hashes_.Bytes(); }
  // How many answers came from the cache and how many read the file.
  [[nodiscard]] std::size_t Hits() const noexcept { return hits_; }
  [[nodiscard]] std::size_t Misses() const noexcept { return misses_; }

 private:
  FileIdentityCache<FileHashes> hashes_;
  std::size_t hits_ = 0;
  std::size_t misses_ = 0;
};

}  // namespace kavelin
