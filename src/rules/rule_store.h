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
// Writes, reads of the whole file and refreshes run one at a time under one
// lock, which they hold while they do their I/O (so they may share one
// FileSystem across threads). Lookups never take that lock: the index is
// immutable once published, and a second lock is held only while its
// pointer is copied or swapped, so a lookup sees the rules before a write or
// after it, never a delete half done.
//
// Beside Trust.dat the store keeps Sha256.dat (see Sha256Book): the SHA-256
// of the file each trust rule was made for. Every rule it adds or changes
// keeps its SHA-256 there, and a rule gone from Trust.dat takes its SHA-256
// along once no other rule names the same MD5.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "common/file_waits.h"
#include "platform/file_system.h"
#include "facts/file_facts.h"
#include "rules/policy_rules.h"
#include "rules/rule_index.h"
#include "rules/rule_record.h"
#include "rules/sha256_book.h"

namespace kavelin {

class RuleStore {
 public:
  // Reads Trust.dat when it exists, and Sha256.dat beside it. One that
  // cannot be read leaves the index empty (nothing is trusted) until a
  // refresh reads it.
  // windowWaits, when given, marks each wait of the window thread for the
  // store's file work (and for its lock, which a refresh on another thread
  // may hold while a file holds it up) as a wait on a file.
  // wholeFiles, when given, writes Sha256.dat (see Sha256Book).
  RuleStore(platform::FileSystem& files, std::string trustPath, FileWaits* windowWaits = nullptr,
            WholeFileWriter* wholeFiles = nullptr);

  // Appends the rule just past the last whole record, hashing the file at Path
  // first when a trust rule has no hash (an unreadable file leaves the hash
  // blank, and a blank hash never matches). A trust rule's SHA-256 (sha256,
  // or the file's when it was hashed here) is kept beside. True when the
  // record was written.
  bool AppendRule(RuleRecord rule, const std::string& sha256 = {}) noexcept;
  // True when the rules in memory hold one matching the query (by hash for
  // kinds 0 and 1, by path without regard to case and surrounding spaces for
  // bans). Opens no file and never waits for a write or a refresh: the one
  // lookup the watch thread may make.
  [[nodiscard]] bool FindRule(const RuleRecord& query) const noexcept;
  // True when a trust rule of the query's kind vouches for the file with
  // these hashes: one names hashes.Md5, and the SHA-256 kept for it is
  // hashes.Sha256. A rule with no SHA-256 kept vouches by its MD5 and takes
  // this file's (written at the next refresh). Memory only, like FindRule:
  // the watch thread's lookup for trust.
  [[nodiscard]] bool Vouches(RuleKind kind, const std::string& path, const FileHashes& hashes) noexcept;
  // Removes record recordNumber (from 1), moving the later ones up. False
  // when the file is missing, recordNumber is no record of it, or on error; a
  // failed delete leaves the file as it was.
  [[nodiscard]] bool DeleteTrust(std::int32_t recordNumber) noexcept;
  // Puts newHash in the hash field of record recordNumber (from 1), in place,
  // when that record still is expected: a trusted program whose file was
  // replaced keeps its one record and its number, and its old hash no longer
  // vouches. False, and nothing written, when the record is another by now,
  // or on error.
  // The new SHA-256 is kept beside, and the old hash's dropped when no rule
  // names it any more.
  [[nodiscard]] bool ReplaceHash(std::int32_t recordNumber, const RuleRecord& expected,
                                 const FileHashes& newHashes) noexcept;
  // Every whole record, in file order (record n at n - 1), read from the file.
  // False when the file cannot be read; rules is untouched then. A missing
  // file is not created.
  [[nodiscard]] bool ReadRules(std::vector<RuleRecord>& rules) noexcept;

  // Reads Trust.dat into the index again when its identity (size, times, file
  // ID) is not the one the index was read from: another program or the user
  // changed it, or the store wrote it since. A missing Trust.dat is created
  // empty. True when the index was read afresh. A file that cannot be opened
  // or read leaves the index as it was, and the next call tries again.
  // Writes what Vouches learned to Sha256.dat, and drops the SHA-256 of
  // rules no longer in Trust.dat.
  // Opens the file, so it belongs on a thread that may wait on a file
  // (RulesRefresher), every few seconds.
  bool RefreshIfChanged() noexcept;

  // The SHA-256 kept for a trust rule's MD5, if any.
  [[nodiscard]] std::optional<std::string> Sha256Of(const std::string& md5) const noexcept {
    return sha256s_.Sha256Of(md5);
  }

  [[nodiscard]] const std::string& TrustPath() const noexcept { return trustPath_; }

  // The rules of Group Policy, which count beside Trust.dat's (in place of
  // them while the policy ignores local rules) in FindRule and Vouches.
  // Replaced whole when the policy keys change; any thread.
  void SetPolicy(std::shared_ptr<const Policy> policy) noexcept;
  [[nodiscard]] std::shared_ptr<const Policy> CurrentPolicy() const;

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
  // Drops from Sha256.dat every MD5 that no trust rule of the index names.
  void ForgetRemovedSha256s() noexcept;
  // Opens Trust.dat for writing (as creation says) with its read-only
  // attribute lifted, runs write on it, and makes it read-only again whatever
  // happened; the index is then no longer the file's, so the next refresh
  // reads it again (and so also catches a change another program made
  // before this write). True when write was. With writeMutex_ held.
  template <typename Write>
  bool WriteTrust(platform::FileCreation creation, Write write) noexcept;

  platform::FileSystem& files_;
  std::string trustPath_;
  FileWaits* windowWaits_;
  // Held by writes and refreshes for the whole of their I/O; never by lookups.
  std::mutex writeMutex_;
  // The identity of Trust.dat when the index was read from it; none when the
  // index was not read from the file as it stands (never read, or written
  // since). With writeMutex_.
  std::optional<platform::FileIdentity> known_;
  // Held only to copy or swap index_.
  mutable std::mutex indexMutex_;
  std::shared_ptr<const RuleIndex> index_;
  std::shared_ptr<const Policy> policy_ = std::make_shared<const Policy>();
  Sha256Book sha256s_;
};

// Cuts or extends the file at path to size bytes; true on success.
[[nodiscard]] bool SetFileSize(platform::FileSystem& files, const std::string& path, std::uint64_t size) noexcept;

}  // namespace kavelin
