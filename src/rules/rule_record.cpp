/*
 * Converts a RuleRecord to its 296 on-disk bytes and back. Path and Hash are copied raw at their
 * field offsets, and Kind goes byte by byte, lowest first, so the file does not depend on the
 * machine's byte order.
 */
#include "rules/rule_record.h"

#include <algorithm>
#include <cstring>

namespace kavelin {
namespace {

// Taken from the struct layout, which rule_record.h asserts as 260 and 292.
constexpr std::size_t kHashOffset = offsetof(RuleRecord, Hash);
constexpr std::size_t kKindOffset = offsetof(RuleRecord, Kind);

}  // namespace

RuleRecordBytes EncodeRuleRecord(const RuleRecord& record) noexcept {
  RuleRecordBytes bytes{};
  std::memcpy(bytes.data(), record.Path.Bytes.data(), record.Path.Bytes.size());
  std::memcpy(bytes.data() + kHashOffset, record.Hash.Bytes.data(), record.Hash.Bytes.size());
  const auto kind = static_cast<std::uint32_t>(record.Kind);
  // Kind 2 becomes bytes 02 00 00 00 at 292 to 295.
  for (std::size_t i = 0; i < 4; ++i) bytes[kKindOffset + i] = static_cast<std::byte>((kind >> (8 * i)) & 0xFF);
  return bytes;
}

RuleRecord DecodeRuleRecord(std::span<const std::byte, kRuleRecordSize> bytes) noexcept {
  RuleRecord record;
  std::memcpy(record.Path.Bytes.data(), bytes.data(), record.Path.Bytes.size());
  std::memcpy(record.Hash.Bytes.data(), bytes.data() + kHashOffset, record.Hash.Bytes.size());
  std::uint32_t kind = 0;
  for (std::size_t i = 0; i < 4; ++i) kind |= std::to_integer<std::uint32_t>(bytes[kKindOffset + i]) << (8 * i);
  record.Kind = static_cast<std::int32_t>(kind);
  return record;
}

}  // namespace kavelin
