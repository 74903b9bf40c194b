#pragma once
// The rules of Trust.dat as lookups need them, held in memory: for each kind,
// how many records carry each key. Trust rules are keyed by their stored hash
// field, bans (and any other kind) by their path in lower case without the
// surrounding spaces. Counted, not just listed, because Trust.dat may hold
// equal rules: deleting one of two must leave the other vouching.

#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <unordered_map>

#include "rules/rule_record.h"

namespace kavelin {

class RuleIndex {
 public:
  using RecordBytes = std::span<const std::byte, kRuleRecordSize>;

  void Add(RecordBytes record);
  // Takes away one record with this kind and key; nothing when none is held.
  void Remove(RecordBytes record);
  // True when a record matches the query: kinds 0 and 1 by the whole hash
  // field (a blank or short stored hash and an empty query never match),
  // other kinds by path without regard to ASCII case and surrounding spaces.
  [[nodiscard]] bool Holds(const RuleRecord& query) const;
  [[nodiscard]] std::size_t Count() const noexcept { return count_; }

 private:
  using Keys = std::unordered_map<std::string, std::size_t>;
  std::map<std::int32_t, Keys> byKind_;
  std::size_t count_ = 0;
};

}  // namespace kavelin
