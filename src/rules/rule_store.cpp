#include "rules/rule_store.h"

#include <algorithm>
#include <span>
#include <utility>
#include <vector>

#include "common/diagnostics.h"
#include "common/file_exists.h"
#include "facts/file_facts.h"
#include "platform/this_thread.h"

namespace kavelin {
namespace {

using platform::File;

constexpr std::uint64_t kRecord = kRuleRecordSize;
// The index and the rule manager read the file this many records at a time,
// so ten thousand rules take ten reads instead of ten thousand.
constexpr std::uint64_t kReadBlockRecords = 1024;
// DeleteTrust moves the records after the deleted one through a buffer of at
// most this many records (74 KiB) rather than reading the whole file. The
// rule manager deletes many rules one by one: fewer, larger moves keep that
// quick on a file of ten thousand rules.
constexpr std::int64_t kMoveChunkRecords = 256;

void NoteFailure(const char* what, const std::string& path, std::uint32_t error = 0) noexcept {
  diagnostics::Note({.Source = "rules", .What = what, .Path = path, .SystemError = error});
}

// Hands every whole record of the file to each, in file order. False when the
// length or a block cannot be read. A file cut meanwhile ends the records
// early: what was read stands.
template <typename Each>
bool ForEachRecord(File& file, Each each) {
  std::uint64_t size = 0;
  if (!file.Size(size)) return false;
  const std::uint64_t count = size / kRecord;
  std::vector<std::byte> block;
  for (std::uint64_t first = 0; first < count;) {
    const std::uint64_t wanted = std::min(count - first, kReadBlockRecords);
    block.resize(static_cast<std::size_t>(wanted * kRecord));
    std::size_t got = 0;
    if (!file.ReadAt(first * kRecord, block, got)) return false;
    const std::size_t whole = got / kRecord;
    for (std::size_t i = 0; i < whole; ++i) {
      each(std::span<const std::byte, kRuleRecordSize>(block.data() + i * kRecord, kRecord));
    }
    if (whole < wanted) break;
    first += wanted;
  }
  return true;
}

bool ReadRecords(File& file, std::int64_t first, std::int64_t count, std::vector<std::byte>& buffer) {
  buffer.resize(static_cast<std::size_t>(count) * kRecord);
  std::size_t got = 0;
  return file.ReadAt(static_cast<std::uint64_t>(first - 1) * kRecord, buffer, got) && got == buffer.size();
}

bool WriteRecords(File& file, std::int64_t first, std::span<const std::byte> records) {
  return file.WriteAt(static_cast<std::uint64_t>(first - 1) * kRecord, records);
}

// Puts back what a part-done delete moved: records index .. index+moved-1
// hold the former index+1 .. index+moved. Shifts them one place towards the
// end, last chunk first so nothing is overwritten before it is read, then
// writes the deleted record back.
bool MoveBack(File& file, std::int64_t index, std::int64_t moved, std::span<const std::byte> deleted) {
  std::vector<std::byte> buffer;
  bool restored = true;
  for (std::int64_t last = index + moved - 1; last >= index;) {
    const std::int64_t first = std::max(index, last - kMoveChunkRecords + 1);
    if (!ReadRecords(file, first, last - first + 1, buffer) || !WriteRecords(file, first + 1, buffer)) {
      restored = false;
      break;
    }
    last = first - 1;
  }
  return WriteRecords(file, index, deleted) && restored;
}

}  // namespace

RuleStore::RuleStore(platform::FileSystem& files, std::string trustPath, FileWaits* windowWaits,
                     WholeFileWriter* wholeFiles)
    : files_(files),
      trustPath_(std::move(trustPath)),
      windowWaits_(windowWaits),
      index_(std::make_shared<const RuleIndex>()),
      sha256s_(files, Sha256PathBeside(trustPath_), wholeFiles) {
  const FileWaits::Scope wait(windowWaits_);
  const std::lock_guard lock(writeMutex_);
  // One that cannot be read is read again at each refresh; until then no rule vouches.
  (void)sha256s_.Load();
  try {
    // A missing or unreadable Trust.dat leaves the index empty until a refresh reads it.
    if (Load(platform::FileCreation::OpenExisting, false)) ForgetRemovedSha256s();
  } catch (...) {
    // No memory for the index: nothing is trusted until a refresh reads it.
    NoteFailure("no memory to read the rules", trustPath_);
  }
}

bool RuleStore::AppendRule(RuleRecord rule, const std::string& sha256) noexcept {
  const FileWaits::Scope wait(windowWaits_);
  const std::lock_guard lock(writeMutex_);
  const bool trust = rule.Kind == static_cast<std::int32_t>(RuleKind::TrustedProgram) ||
                     rule.Kind == static_cast<std::int32_t>(RuleKind::TrustedParent);
  FileHashes hashes;
  // Each step is tried even when an earlier one failed, so the file ends read-only whatever happened.
  try {
    hashes.Sha256 = sha256;
    if (rule.Kind != static_cast<std::int32_t>(RuleKind::BannedProgram) && rule.Hash.Read().empty()) {
      hashes = GetFileHashes(files_, rule.Path.Read());
      rule.Hash.Assign(hashes.Md5);
    }
    hashes.Md5 = rule.Hash.Read();
  } catch (...) {
    // A blank hash never matches: the rule is kept, and vouches for nothing.
    NoteFailure("no memory to hash the program of a new rule", trustPath_);
    AssignAnsiField(rule.Hash.Bytes, {});
    hashes = FileHashes();
  }
  const RuleRecordBytes record = EncodeRuleRecord(rule);
  const bool written = WriteTrust(platform::FileCreation::OpenAlways, [this, &record](platform::File& file) {
    std::uint64_t size = 0;
    // Just past the last whole record: a partial record at the end is overwritten.
    if (file.Size(size) && file.WriteAt(size / kRecord * kRecord, record)) return true;
    NoteFailure("appending a rule failed", trustPath_, platform::LastSystemError());
    return false;
  });
  if (written) ChangeIndex([&record](RuleIndex& index) { index.Add(record); });
  // A rule whose SHA-256 could not be kept takes that of the first file it vouches for.
  if (written && trust) (void)sha256s_.Put(hashes);
  return written;
}

bool RuleStore::ReplaceHash(std::int32_t recordNumber, const RuleRecord& expected,
                            const FileHashes& newHashes) noexcept {
  if (recordNumber < 1) return false;
  const FileWaits::Scope wait(windowWaits_);
  const std::lock_guard lock(writeMutex_);
  RuleRecordBytes before{};
  RuleRecordBytes after{};
  try {
    RuleRecord replaced = expected;
    replaced.Hash.Assign(newHashes.Md5);
    before = EncodeRuleRecord(expected);
    after = EncodeRuleRecord(replaced);
  } catch (...) {
    NoteFailure("no memory to replace a rule's hash", trustPath_);
    return false;
  }
  const std::uint64_t offset = static_cast<std::uint64_t>(recordNumber - 1) * kRecord;
  const bool written = WriteTrust(platform::FileCreation::OpenExisting, [&](platform::File& file) {
    RuleRecordBytes stored{};
    std::size_t got = 0;
    if (!file.ReadAt(offset, stored, got) || got != stored.size() || stored != before) return false;  // another by now
    if (file.WriteAt(offset, after)) return true;
    NoteFailure("replacing a rule's hash failed", trustPath_, platform::LastSystemError());
    return false;
  });
  if (written) {
    ChangeIndex([&](RuleIndex& index) {
      index.Remove(before);
      index.Add(after);
    });
    (void)sha256s_.Put(newHashes);
    ForgetRemovedSha256s();
  }
  return written;
}

bool RuleStore::FindRule(const RuleRecord& query) const noexcept {
  try {
    const std::shared_ptr<const Policy> policy = CurrentPolicy();
    if (policy->Holds(query)) return true;
    return !policy->LocalRulesIgnored && Index()->Holds(query);
  } catch (...) {
    // The index lock failed: no rule is found, and the program is asked about.
    NoteFailure("looking a rule up failed", trustPath_);
    return false;
  }
}

bool RuleStore::Vouches(RuleKind kind, const std::string& path, const FileHashes& hashes) noexcept {
  // An empty hash (file missing, unreadable or empty) matches no rule: it is
  // not looked up, so that no rule stored without a hash can vouch for it.
  if (hashes.Md5.empty()) return false;
  // A ban names a path, and vouches for nothing.
  if (kind != RuleKind::TrustedProgram && kind != RuleKind::TrustedParent) return false;
  try {
    RuleRecord query;
    query.Path.Assign(path);
    query.Hash.Assign(hashes.Md5);
    query.Kind = static_cast<std::int32_t>(kind);
    const std::shared_ptr<const Policy> policy = CurrentPolicy();
    if (policy->Vouches(kind, hashes)) return true;
    if (policy->LocalRulesIgnored) return false;
    // The MD5 first: only a rule that names the file may learn its SHA-256.
    return Index()->Holds(query) && sha256s_.Admit(hashes);
  } catch (...) {
    NoteFailure("no memory to look a rule up", trustPath_);
    return false;
  }
}

bool RuleStore::ReadRules(std::vector<RuleRecord>& rules) noexcept {
  try {
    const FileWaits::Scope wait(windowWaits_);
    // The files are shared with the refresh, which may run on another thread.
    const std::lock_guard lock(writeMutex_);
    const auto file = files_.Open(trustPath_, platform::FileAccess::Read, platform::FileCreation::OpenExisting);
    if (!file) return false;
    std::vector<RuleRecord> read;
    if (!ForEachRecord(*file, [&read](auto record) { read.push_back(DecodeRuleRecord(record)); })) return false;
    rules = std::move(read);
    return true;
  } catch (...) {
    NoteFailure("no memory to read the rules", trustPath_);
    return false;
  }
}

bool RuleStore::RefreshIfChanged() noexcept {
  try {
    const FileWaits::Scope wait(windowWaits_);
    const std::lock_guard lock(writeMutex_);
    if (!sha256s_.Loaded()) (void)sha256s_.Load();
    // Created when missing, as lookups of the file always did.
    const bool read = Load(platform::FileCreation::OpenAlways, true);
    if (read) {
      ForgetRemovedSha256s();  // writes what was learned too
    } else {
      (void)sha256s_.Flush();
    }
    return read;
  } catch (...) {
    // The index stays as it was; the next refresh tries again.
    NoteFailure("no memory to read the rules again", trustPath_);
    return false;
  }
}

bool RuleStore::Load(platform::FileCreation creation, bool onlyWhenChanged) {
  const auto file = files_.Open(trustPath_, platform::FileAccess::Read, creation);
  if (!file) return false;
  // Taken before reading: a write that comes while the file is read changes
  // the identity after this, so the next refresh reads the file again.
  platform::FileIdentity identity;
  const bool identified = file->Identify(identity);
  // Without an identity nothing tells the file unchanged: it is read every time.
  if (onlyWhenChanged && identified && known_ == identity) return false;
  auto index = std::make_shared<RuleIndex>();
  if (!ForEachRecord(*file, [&index](auto record) { index->Add(record); })) return false;
  Publish(std::move(index));
  known_ = identified ? std::optional(identity) : std::nullopt;
  return true;
}

std::shared_ptr<const RuleIndex> RuleStore::Index() const {
  const std::lock_guard lock(indexMutex_);
  return index_;
}

void RuleStore::SetPolicy(std::shared_ptr<const Policy> policy) noexcept {
  if (!policy) return;
  // The old policy goes when its last lookup lets go of it, outside this lock.
  std::shared_ptr<const Policy> old;
  try {
    const std::lock_guard lock(indexMutex_);
    old = std::exchange(policy_, std::move(policy));
  } catch (...) {
    NoteFailure("could not put the new policy in force", trustPath_);
  }
}

std::shared_ptr<const Policy> RuleStore::CurrentPolicy() const {
  const std::lock_guard lock(indexMutex_);
  return policy_;
}

void RuleStore::Publish(std::shared_ptr<const RuleIndex> index) {
  // The old index goes when its last lookup lets go of it, outside this lock.
  std::shared_ptr<const RuleIndex> old;
  const std::lock_guard lock(indexMutex_);
  old = std::exchange(index_, std::move(index));
}

template <typename Change>
void RuleStore::ChangeIndex(Change change) noexcept {
  try {
    auto index = std::make_shared<RuleIndex>(*Index());
    change(*index);
    Publish(std::move(index));
  } catch (...) {
    // The old index stands until the next refresh reads the file written.
    NoteFailure("no memory to update the rule index", trustPath_);
  }
}

bool RuleStore::DeleteTrust(std::int32_t recordNumber) noexcept {
  const FileWaits::Scope wait(windowWaits_);
  const std::lock_guard lock(writeMutex_);
  std::vector<std::byte> deleted;
  // The record is gone whether or not the attribute can be set again: the
  // rule manager must drop its list item all the same, or its record numbers
  // would no longer match the file.
  const bool removed = WriteTrust(platform::FileCreation::OpenExisting,
                                  [&](platform::File& file) { return RemoveRecord(file, recordNumber, deleted); });
  if (removed) {
    ChangeIndex([&deleted](RuleIndex& index) { index.Remove(std::span(deleted).first<kRuleRecordSize>()); });
    ForgetRemovedSha256s();
  }
  return removed;
}

void RuleStore::ForgetRemovedSha256s() noexcept {
  try {
    const std::shared_ptr<const RuleIndex> index = Index();
    (void)sha256s_.KeepOnly([&index](const std::string& md5) {
      RuleRecord query;
      query.Hash.Assign(md5);
      for (const RuleKind kind : {RuleKind::TrustedProgram, RuleKind::TrustedParent}) {
        query.Kind = static_cast<std::int32_t>(kind);
        if (index->Holds(query)) return true;
      }
      return false;
    });
  } catch (...) {
    // Kept a while longer: the next refresh drops them.
    NoteFailure("no memory to forget the SHA-256 of removed rules", trustPath_);
  }
}

template <typename Write>
bool RuleStore::WriteTrust(platform::FileCreation creation, Write write) noexcept {
  if (FileExists(files_, trustPath_)) {
    // Failing, the open below fails too and is noted.
    (void)files_.SetAttributes(trustPath_, platform::kAttributesNormal);
  } else if (creation == platform::FileCreation::OpenExisting) {
    return false;
  }
  bool written = false;
  try {
    const auto file = files_.Open(trustPath_, platform::FileAccess::ReadWrite, creation);
    if (!file) NoteFailure("opening the rules to write failed", trustPath_, platform::LastSystemError());
    written = file && write(*file);
  } catch (...) {
    NoteFailure("no memory to write the rules", trustPath_);
    written = false;
  }
  // A file the open could not create has no attribute to set.
  if (!files_.SetAttributes(trustPath_, platform::kAttributeReadOnly)) {
    const std::uint32_t error = platform::LastSystemError();
    if (FileExists(files_, trustPath_)) NoteFailure("making the rules read-only again failed", trustPath_, error);
  }
  known_.reset();
  return written;
}

bool RuleStore::RemoveRecord(File& file, std::int64_t recordNumber, std::vector<std::byte>& deleted) {
  std::uint64_t length = 0;
  if (!file.Size(length)) {
    NoteFailure("reading the length of the rules failed", trustPath_, platform::LastSystemError());
    return false;
  }
  const auto count = static_cast<std::int64_t>(length / kRecord);
  if (recordNumber < 1 || recordNumber > count) return false;

  // Kept so that a delete that cannot be finished can be undone.
  if (!ReadRecords(file, recordNumber, 1, deleted)) {
    NoteFailure("reading the rule to delete failed", trustPath_, platform::LastSystemError());
    return false;
  }
  // Undoes a delete that cannot be finished; one that cannot be undone
  // leaves a rule moved or twice in the file, and that must be told.
  const auto undo = [&](const char* what, std::int64_t moved) {
    NoteFailure(what, trustPath_, platform::LastSystemError());
    if (!MoveBack(file, recordNumber, moved, deleted)) {
      NoteFailure("putting back the rules of a part-done delete failed", trustPath_, platform::LastSystemError());
    }
    return false;
  };

  std::vector<std::byte> chunk;
  std::int64_t moved = 0;  // records after recordNumber already moved up one place
  for (std::int64_t at = recordNumber; at < count;) {
    const std::int64_t chunkRecords = std::min(kMoveChunkRecords, count - at);
    if (!ReadRecords(file, at + 1, chunkRecords, chunk)) return undo("reading rules to move up failed", moved);
    if (!WriteRecords(file, at, chunk)) {
      // The write may have got part way: the chunk still holds what its
      // records were, so put them back where they came from first (MoveBack
      // tells when that did not work either).
      (void)WriteRecords(file, at + 1, chunk);
      return undo("moving rules up failed", moved);
    }
    moved += chunkRecords;
    at += chunkRecords;
  }

  // Were the cut to fail, the former last record would stand twice: undo instead.
  if (!SetFileSize(files_, trustPath_, length - kRecord)) return undo("cutting the rules failed", moved);
  return true;
}

bool SetFileSize(platform::FileSystem& files, const std::string& path, std::uint64_t size) noexcept {
  const auto file = files.Open(path, platform::FileAccess::ReadWrite, platform::FileCreation::OpenExisting);
  return file && file->Resize(size);
}

}  // namespace kavelin
