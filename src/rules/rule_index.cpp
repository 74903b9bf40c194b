#include "rules/rule_index.h"

#include <cstring>
#include <string_view>

#include "common/text.h"
#include "platform/ansi_codec.h"

namespace kavelin {
namespace {

constexpr std::size_t kHashWidth = sizeof(RuleRecord::Hash);

bool MatchedByHash(std::int32_t kind) noexcept {
  return kind == static_cast<std::int32_t>(RuleKind::TrustedProgram) ||
         kind == static_cast<std::int32_t>(RuleKind::TrustedParent);
}

std::string LowerAscii(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

std::int32_t KindOf(RuleIndex::RecordBytes record) noexcept {
  std::uint32_t kind = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    kind |= std::to_integer<std::uint32_t>(record[offsetof(RuleRecord, Kind) + i]) << (8 * i);
  }
  return static_cast<std::int32_t>(kind);
}

// The key a stored record is found by; only the field its kind is matched by is decoded.
std::string KeyOf(RuleIndex::RecordBytes record, std::int32_t kind) {
  const auto* bytes = reinterpret_cast<const char*>(record.data());
  if (MatchedByHash(kind)) return {bytes + offsetof(RuleRecord, Hash), kHashWidth};  // ANSI, as stored
  // NUL and space never occur inside a double-byte character: trim before decoding.
  return LowerAscii(platform::AnsiToUtf8(ReadFixedText(std::string_view(bytes, sizeof(RuleRecord::Path)))));
}

}  // namespace

void RuleIndex::Add(RecordBytes record) {
  const std::int32_t kind = KindOf(record);
  ++byKind_[kind][KeyOf(record, kind)];
  ++count_;
}

void RuleIndex::Remove(RecordBytes record) {
  const std::int32_t kind = KindOf(record);
  const auto keys = byKind_.find(kind);
  if (keys == byKind_.end()) return;
  const auto key = keys->second.find(KeyOf(record, kind));
  if (key == keys->second.end()) return;
  if (--key->second == 0) keys->second.erase(key);
  --count_;
}

bool RuleIndex::Holds(const RuleRecord& query) const {
  const auto keys = byKind_.find(query.Kind);
  if (keys == byKind_.end()) return false;
  if (MatchedByHash(query.Kind)) {
    // The whole stored field against the query: a blank or short stored hash,
    // or an empty query, never matches.
    const std::string hash = platform::Utf8ToAnsi(query.Hash.Read());
    return hash.size() == kHashWidth && keys->second.count(hash) != 0;
  }
  return keys->second.count(LowerAscii(query.Path.Read())) != 0;
}

}  // namespace kavelin
