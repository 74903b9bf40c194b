#pragma once
// Trust.dat: the rules, as records of 296 bytes. The file is read-only between
// writes; every write opens it, works and closes it.
//
// Lookups are answered from an index of the rules held in memory and never
// open the file: the watch thread looks rules up for every new process while
// that process waits suspended, and a Trust.dat that another program holds
// locked (or one in a slow network folder) must not stop it. The window
// thread keeps the index in step with the file: every write through the store
// updates it once the write succeeded, and RefreshIfChanged reads the file
// again when it was changed behind the store's back.
//
// Writes and refreshes run one at a time under one lock, which they hold
// while they do their I/O. Lookups never take that lock: the index is
// immutable once published, and a second lock is held only while its
// pointer is copied or swapped, so a lookup sees the rules before a write or
// after it, never a delete half done.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "rules/rule_index.h"
#include "rules/rule_record.h"

namespace kavelin {

class RuleStore {
 public:
  // Reads Trust.dat when it exists. One that cannot be read leaves the index
  // empty (nothing is trusted) until a refresh reads it.
  RuleStore(platform::FileSystem& files, std::string trustPath);

  // Appends the rule just past the last whole record, hashing the file at Path
  // first when a trust rule has no hash (an unreadable file leaves the hash
  // blank, and a blank hash never matches). True when the record was written.
  bool AppendRule(RuleRecord rule) noexcept;
  // True when the rules in memory hold one matching the query (by hash for
  // kinds 0 and 1, by path without regard to case and surrounding spaces for
  // bans). Opens no file and never waits for a write or a refresh: the one
  // lookup the watch thread may make.
  [[nodiscard]] bool FindRule(const RuleRecord& query) const noexcept;
  // Removes record recordNumber (from 1), moving the later ones up. False
  // when the file is missing, recordNumber is no record of it, or on error; a
  // failed delete leaves the file as it was.
  [[nodiscard]] bool DeleteTrust(std::int32_t recordNumber) noexcept;
  // Puts newHash in the hash field of record recordNumber (from 1), in place,
  // when that record still is expected: a trusted program whose file was
  // replaced keeps its one record and its number, and its old hash no longer
  // vouches. False, and nothing written, when the record is another by now,
  // or on error.
  [[nodiscard]] bool ReplaceHash(std::int32_t recordNumber, const RuleRecord& expected,
                                 const std::string& newHash) noexcept;
  // Every whole record, in file order (record n at n - 1), read from the file.
  // False when the file cannot be read; rules is untouched then. A missing
  // file is not created.
  [[nodiscard]] bool ReadRules(std::vector<RuleRecord>& rules) noexcept;

  // Reads Trust.dat into the index again when its identity (size, times, file
  // ID) is not the one the index was read from: another program or the user
  // changed it, or the store wrote it since. A missing Trust.dat is created
  // empty. True when the index was read afresh. A file that cannot be opened
  // or read leaves the index as it was, and the next call tries again.
  // Opens the file, so it belongs on the window thread, every few seconds.
  bool RefreshIfChanged() noexcept;

  [[nodiscard]] const std::string& TrustPath() const noexcept { return trustPath_; }

 private:
  // Reads every whole record into a new index and publishes it; with
  // writeMutex_ held. False (nothing changed) when the file cannot be read,
  // or when onlyWhenChanged and its identity is the one already read.
  bool Load(platform::FileCreation creation, bool onlyWhenChanged);
  // The index as published last.
  [[nodiscard]] std::shared_ptr<const RuleIndex> Index() const;
  void Publish(std::shared_ptr<const RuleIndex> index);
  // A copy of the index with one record added or taken away, published.
  // Any failure leaves the old index for the next refresh to replace.
  template <typename Change>
  void ChangeIndex(Change change) noexcept;
  bool RemoveRecord(platform::File& file, std::int64_t recordNumber, std::vector<std::byte>& deleted);
  // Opens Trust.dat for writing (as creation says) with its read-only
  // attribute lifted, runs write on it, and makes it read-only again whatever
  // happened; the index is then no longer the file's, so the next refresh
  // reads it again (and so also catches a change another program made
  // before this write). True when write was. With writeMutex_ held.
  template <typename Write>
  bool WriteTrust(platform::FileCreation creation, Write write) noexcept;

  platform::FileSystem& files_;
  std::string trustPath_;
  // Held by writes and refreshes for the whole of their I/O; never by lookups.
  std::mutex writeMutex_;
  // The identity of Trust.dat when the index was read from it; none when the
  // index was not read from the file as it stands (never read, or written
  // since). With writeMutex_.
  std::optional<platform::FileIdentity> known_;
  // Held only to copy or swap index_.
  mutable std::mutex indexMutex_;
  std::shared_ptr<const RuleIndex> index_;
};

// Cuts or extends the file at path to size bytes; true on success.
[[nodiscard]] bool SetFileSize(platform::FileSystem& files, const std::string& path, std::uint64_t size) noexcept;

}  // namespace kavelin
