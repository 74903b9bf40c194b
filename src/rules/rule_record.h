#pragma once
// One rule of Trust.dat and its on-disk form: 296 bytes, packed, no header.

#include <array>
#include <cstddef>
#include <span>
#include <cstdint>

#include "common/fixed_text.h"

namespace kavelin {

enum class RuleKind : std::int32_t {
  TrustedProgram = 0,  // matched by the program's own hash
  TrustedParent = 1,   // matched by the parent's hash
  BannedProgram = 2,   // matched by path; the ban itself is the marker folder
};

struct RuleRecord {
  FixedText<260> Path;
  FixedText<32> Hash;
  std::int32_t Kind = 0;

  friend bool operator==(const RuleRecord&, const RuleRecord&) = default;
};

inline constexpr std::size_t kRuleRecordSize = 296;
static_assert(sizeof(RuleRecord) == kRuleRecordSize);
static_assert(offsetof(RuleRecord, Path) == 0);
static_assert(offsetof(RuleRecord, Hash) == 260);
static_assert(offsetof(RuleRecord, Kind) == 292);

using RuleRecordBytes = std::array<std::byte, kRuleRecordSize>;
// Kind is little-endian on disk, whatever the machine.
[[nodiscard]] RuleRecordBytes EncodeRuleRecord(const RuleRecord& record) noexcept;
[[nodiscard]] RuleRecord DecodeRuleRecord(std::span<const std::byte, kRuleRecordSize> bytes) noexcept;

}  // namespace kavelin
