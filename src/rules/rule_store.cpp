#include "rules/rule_store.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "common/file_exists.h"
#include "common/text.h"
#include "platform/ansi_codec.h"
#include "facts/file_facts.h"

namespace kavelin {
namespace {

using platform::File;

constexpr std::uint64_t kRecord = kRuleRecordSize;
// FindRule runs twice for every new process: it reads this many records at a
// time, so ten thousand rules take ten reads instead of ten thousand.
constexpr std::uint64_t kFindBlockRecords = 1024;
// DeleteTrust moves the records after the deleted one through a buffer of at
// most this many records (74 KiB) rather than reading the whole file. The
// rule manager deletes many rules one by one: fewer, larger moves keep that
// quick on a file of ten thousand rules.
constexpr std::int64_t kMoveChunkRecords = 256;

std::string LowerAscii(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

std::int32_t KindOf(std::span<const std::byte, kRuleRecordSize> record) noexcept {
  std::uint32_t kind = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    kind |= std::to_integer<std::uint32_t>(record[offsetof(RuleRecord, Kind) + i]) << (8 * i);
  }
  return static_cast<std::int32_t>(kind);
}

// Tests stored records against one query without decoding the ones whose kind differs.
class RuleMatcher {
 public:
  explicit RuleMatcher(const RuleRecord& query)
      : kind_(query.Kind),
        byHash_(query.Kind == static_cast<std::int32_t>(RuleKind::TrustedProgram) ||
                query.Kind == static_cast<std::int32_t>(RuleKind::TrustedParent)) {
    if (byHash_) {
      hash_ = platform::Utf8ToAnsi(query.Hash.Read());
    } else {
      path_ = LowerAscii(query.Path.Read());
    }
  }

  [[nodiscard]] bool Matches(std::span<const std::byte, kRuleRecordSize> record) const {
    if (KindOf(record) != kind_) return false;
    if (byHash_) {
      // The whole stored field against the query: a blank or short stored
      // hash, or an empty query, never matches.
      constexpr std::size_t width = sizeof(RuleRecord::Hash);
      return hash_.size() == width && std::memcmp(record.data() + offsetof(RuleRecord, Hash), hash_.data(), width) == 0;
    }
    const std::string_view stored(reinterpret_cast<const char*>(record.data()), sizeof(RuleRecord::Path));
    // NUL and space never occur inside a double-byte character: trim before decoding.
    return LowerAscii(platform::AnsiToUtf8(ReadFixedText(stored))) == path_;
  }

 private:
  std::int32_t kind_;
  bool byHash_;
  std::string hash_;  // ANSI
  std::string path_;  // UTF-8, lower case
};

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

RuleStore::RuleStore(platform::FileSystem& files, std::string trustPath)
    : files_(files), trustPath_(std::move(trustPath)) {}

bool RuleStore::AppendRule(RuleRecord rule) noexcept {
  const std::lock_guard lock(mutex_);
  // Each step is tried even when an earlier one failed, so the file ends read-only whatever happened.
  try {
    if (rule.Kind != static_cast<std::int32_t>(RuleKind::BannedProgram) && rule.Hash.Read().empty()) {
      rule.Hash.Assign(GetFileMd5(files_, rule.Path.Read()));
    }
  } catch (...) {
    AssignAnsiField(rule.Hash.Bytes, {});
  }
  if (FileExists(files_, trustPath_)) (void)files_.SetAttributes(trustPath_, platform::kAttributesNormal);
  bool written = false;
  {
    const auto file = files_.Open(trustPath_, platform::FileAccess::ReadWrite, platform::FileCreation::OpenAlways);
    std::uint64_t size = 0;
    if (file && file->Size(size)) {
      // Just past the last whole record: a partial record at the end is overwritten.
      written = file->WriteAt(size / kRecord * kRecord, EncodeRuleRecord(rule));
    }
  }
  (void)files_.SetAttributes(trustPath_, platform::kAttributeReadOnly);
  return written;
}

bool RuleStore::FindRule(const RuleRecord& query) noexcept {
  const std::lock_guard lock(mutex_);
  try {
    const auto file = files_.Open(trustPath_, platform::FileAccess::Read, platform::FileCreation::OpenAlways);
    std::uint64_t size = 0;
    if (!file || !file->Size(size)) return false;
    const RuleMatcher matcher(query);
    const std::uint64_t count = size / kRecord;
    std::vector<std::byte> block(static_cast<std::size_t>(std::min(count, kFindBlockRecords) * kRecord));
    for (std::uint64_t first = 0; first < count;) {
      const std::uint64_t wanted = std::min(count - first, kFindBlockRecords);
      std::size_t got = 0;
      if (!file->ReadAt(first * kRecord, std::span(block).first(static_cast<std::size_t>(wanted * kRecord)), got)) {
        return false;
      }
      const std::size_t whole = got / kRecord;
      for (std::size_t i = 0; i < whole; ++i) {
        if (matcher.Matches(std::span<const std::byte, kRuleRecordSize>(block.data() + i * kRecord, kRecord))) {
          return true;
        }
      }
      if (whole < wanted) return false;  // the file was cut meanwhile
      first += wanted;
    }
    return false;
  } catch (...) {
    return false;
  }
}

bool RuleStore::ReadRules(std::vector<RuleRecord>& rules) noexcept {
  try {
    const auto file = files_.Open(trustPath_, platform::FileAccess::Read, platform::FileCreation::OpenExisting);
    std::uint64_t size = 0;
    if (!file || !file->Size(size)) return false;
    const std::uint64_t count = size / kRecord;
    std::vector<RuleRecord> read;
    read.reserve(static_cast<std::size_t>(count));
    std::vector<std::byte> block;
    for (std::uint64_t first = 0; first < count;) {
      const std::uint64_t wanted = std::min(count - first, kFindBlockRecords);
      block.resize(static_cast<std::size_t>(wanted * kRecord));
      std::size_t got = 0;
      if (!file->ReadAt(first * kRecord, block, got)) return false;
      const std::size_t whole = got / kRecord;
      for (std::size_t i = 0; i < whole; ++i) {
        read.push_back(
            DecodeRuleRecord(std::span<const std::byte, kRuleRecordSize>(block.data() + i * kRecord, kRecord)));
      }
      if (whole < wanted) break;  // the file was cut meanwhile: what was read stands
      first += wanted;
    }
    rules = std::move(read);
    return true;
  } catch (...) {
    return false;
  }
}

bool RuleStore::DeleteTrust(std::int32_t dwIndex) noexcept {
  const std::lock_guard lock(mutex_);
  if (!FileExists(files_, trustPath_)) return false;
  (void)files_.SetAttributes(trustPath_, platform::kAttributesNormal);
  bool removed = false;
  try {
    const auto file = files_.Open(trustPath_, platform::FileAccess::ReadWrite, platform::FileCreation::OpenExisting);
    removed = file && RemoveRecord(*file, dwIndex);
  } catch (...) {
    removed = false;
  }
  // The record is gone whether or not the attribute can be set again: the
  // rule manager must drop its list item all the same, or its record numbers
  // would no longer match the file.
  (void)files_.SetAttributes(trustPath_, platform::kAttributeReadOnly);
  return removed;
}

bool RuleStore::RemoveRecord(File& file, std::int64_t index) {
  std::uint64_t length = 0;
  if (!file.Size(length)) return false;
  const auto count = static_cast<std::int64_t>(length / kRecord);
  if (index < 1 || index > count) return false;

  // Kept so that a delete that cannot be finished can be undone.
  std::vector<std::byte> deleted;
  if (!ReadRecords(file, index, 1, deleted)) return false;

  std::vector<std::byte> chunk;
  std::int64_t moved = 0;  // records after index already moved up one place
  for (std::int64_t c = index; c < count;) {
    const std::int64_t k = std::min(kMoveChunkRecords, count - c);
    if (!ReadRecords(file, c + 1, k, chunk)) {
      (void)MoveBack(file, index, moved, deleted);
      return false;
    }
    if (!WriteRecords(file, c, chunk)) {
      // The write may have got part way: the chunk still holds what its
      // records were, so put them back where they came from first.
      (void)WriteRecords(file, c + 1, chunk);
      (void)MoveBack(file, index, moved, deleted);
      return false;
    }
    moved += k;
    c += k;
  }

  // Were the cut to fail, the former last record would stand twice: undo instead.
  if (!SetFileSize(files_, trustPath_, length - kRecord)) {
    (void)MoveBack(file, index, moved, deleted);
    return false;
  }
  return true;
}

bool SetFileSize(platform::FileSystem& files, const std::string& strFilePath, std::uint64_t dwFileSize) noexcept {
  const auto file = files.Open(strFilePath, platform::FileAccess::ReadWrite, platform::FileCreation::OpenExisting);
  return file && file->Resize(dwFileSize);
}

}  // namespace kavelin
