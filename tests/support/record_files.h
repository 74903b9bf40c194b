#pragma once
// The records of a Log.dat or a Trust.dat, decoded from the file's bytes in
// file order (a part record at the end is left out), and a rule's bytes as
// Trust.dat holds them.

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "log/log_record.h"
#include "rules/rule_record.h"

namespace kavelin::test {

template <typename Record, std::size_t Size, typename Decode>
[[nodiscard]] std::vector<Record> DecodeRecords(const std::string& bytes, Decode decode) {
  std::vector<Record> records;
  for (std::size_t at = 0; at + Size <= bytes.size(); at += Size) {
    records.push_back(
        decode(std::span<const std::byte, Size>(reinterpret_cast<const std::byte*>(bytes.data() + at), Size)));
  }
  return records;
}

[[nodiscard]] inline std::vector<LogRecord> LogRecordsIn(const std::string& bytes) {
  return DecodeRecords<LogRecord, kLogRecordSize>(bytes, DecodeLogRecord);
}

[[nodiscard]] inline std::vector<RuleRecord> RuleRecordsIn(const std::string& bytes) {
  return DecodeRecords<RuleRecord, kRuleRecordSize>(bytes, DecodeRuleRecord);
}

// One rule as the bytes of its record in Trust.dat.
[[nodiscard]] inline std::string RuleRecordBytesOf(const RuleRecord& rule) {
  const RuleRecordBytes bytes = EncodeRuleRecord(rule);
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace kavelin::test
