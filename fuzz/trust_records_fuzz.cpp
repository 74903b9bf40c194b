// Trust.dat as anyone may leave it: every record decodes and encodes back to
// its very bytes, lookups read it whatever it holds, a new rule lands at the
// record boundary leaving every whole record byte for byte, and a delete
// removes exactly its record.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>

#include "fuzz_check.h"
#include "platform/fake/fake_file_system.h"
#include "rules/rule_record.h"
#include "rules/rule_store.h"

namespace {

constexpr const char* kTrustPath = "C:\\Kavelin\\Trust.dat";

// Builds a rule from the fuzz input: Kind from -1 to 3, Path of up to 300 bytes, Hash of up to 40.
// It is called twice, so query and added take successive input bytes.
kavelin::RuleRecord QueryFrom(FuzzedDataProvider& input) {
  kavelin::RuleRecord query;
  query.Kind = input.ConsumeIntegralInRange<std::int32_t>(-1, 3);
  query.Path.Assign(input.ConsumeRandomLengthString(300));
  query.Hash.Assign(input.ConsumeRandomLengthString(40));
  return query;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kavelin;
  FuzzedDataProvider input(data, size);
  const RuleRecord query = QueryFrom(input);
  const RuleRecord added = QueryFrom(input);
  const auto deleted = input.ConsumeIntegral<std::int32_t>();
  const std::string file = input.ConsumeRemainingBytesAsString();
  // The file size rounded down to whole records. With record size R and a file of 2R + 10 bytes,
  // whole is 2R, and the 10 trailing bytes are never decoded.
  const std::size_t whole = file.size() / kRuleRecordSize * kRuleRecordSize;

  for (std::size_t at = 0; at < whole; at += kRuleRecordSize) {
    // first<kRuleRecordSize> turns the slice into a fixed-extent span of exactly one record.
    const auto bytes = std::as_bytes(std::span(file.data() + at, kRuleRecordSize)).first<kRuleRecordSize>();
    const RuleRecord record = DecodeRuleRecord(bytes);
    (void)record.Path.Read();
    (void)record.Hash.Read();
    const RuleRecordBytes again = EncodeRuleRecord(record);
    KAVELIN_FUZZ_CHECK(std::memcmp(again.data(), bytes.data(), kRuleRecordSize) == 0);
  }

  platform::fake::FakeFileSystem files;
  // The file starts read-only, yet the append and delete checks below still require success.
  files.PutFile(kTrustPath, file, platform::kAttributeReadOnly);
  RuleStore store(files, kTrustPath);
  (void)store.FindRule(query);

  KAVELIN_FUZZ_CHECK(store.AppendRule(added));
  const std::string appended = files.Contents(kTrustPath);
  // The new record starts at the boundary after the whole records. With 2R + 10 bytes the result
  // is max(2R + 10, 3R) = 3R, so the partial tail is covered.
  KAVELIN_FUZZ_CHECK(appended.size() == std::max(file.size(), whole + kRuleRecordSize));
  KAVELIN_FUZZ_CHECK(appended.compare(0, whole, file, 0, whole) == 0);
  if (added.Kind == static_cast<std::int32_t>(RuleKind::BannedProgram) && !added.Path.Read().empty()) {
    KAVELIN_FUZZ_CHECK(store.FindRule(added));
  }

  // The whole records plus the one just appended. DeleteTrust takes a 1-based index, so deleted =
  // 1 names bytes [0, R).
  const std::size_t count = whole / kRuleRecordSize + 1;
  const bool removed = store.DeleteTrust(deleted);
  KAVELIN_FUZZ_CHECK(removed == (deleted >= 1 && static_cast<std::size_t>(deleted) <= count));
  if (removed) {
    const std::string after = files.Contents(kTrustPath);
    // Bytes before the deleted record must stay as they were. Every later record must move down by
    // exactly one record size.
    const std::size_t at = static_cast<std::size_t>(deleted - 1) * kRuleRecordSize;
    KAVELIN_FUZZ_CHECK(after.size() == appended.size() - kRuleRecordSize);
    KAVELIN_FUZZ_CHECK(after.compare(0, at, appended, 0, at) == 0);
    KAVELIN_FUZZ_CHECK(after.compare(at, (count - deleted) * kRuleRecordSize, appended, at + kRuleRecordSize,
                                     (count - deleted) * kRuleRecordSize) == 0);
  }
  return 0;
}
