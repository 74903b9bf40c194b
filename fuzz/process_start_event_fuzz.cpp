// The start events of the kernel's process trace, as the session hands them
// over: any version, any bytes. What is read must lie within them, and the
// name must come back as exactly the units it was read from. The starts read
// then go through the ledger the watch keeps, as the watch would give them.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "platform/wtf8.h"
#include "watch/process_start_event.h"
#include "watch/start_ledger.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kavelin;
  // The event's version, the creator's PID (little-endian), then the event's own bytes.
  constexpr std::size_t kHead = 5;
  if (size < kHead) return 0;
  const std::uint8_t version = data[0];
  const std::uint32_t creator = data[1] | data[2] << 8 | data[3] << 16 | static_cast<std::uint32_t>(data[4]) << 24;
  const std::vector<std::uint8_t> bytes(data + kHead, data + size);
  const std::span<const std::byte> event = std::as_bytes(std::span(bytes.data(), bytes.size()));

  const std::optional<ProcessStartEvent> start = ReadProcessStart(kProcessStartEventId, version, creator, event);
  if (!start) return 0;
  KAVELIN_FUZZ_CHECK(start->CreatorPid == creator);
  std::u16string units;
  KAVELIN_FUZZ_CHECK(platform::UnitsFromWtf8(start->ImageName, units, platform::Wtf8Errors::Fail));
  KAVELIN_FUZZ_CHECK(units.size() <= kTraceNameUnits && units.size() * 2 <= bytes.size());
  KAVELIN_FUZZ_CHECK(units.find(u'\0') == std::u16string::npos);

  // Told twice, and settled against a table that lists it or not: given at most once.
  StartLedger ledger;
  ledger.SwitchedOn(start->CreationTime);
  std::vector<ProcessStartEvent> told{*start, *start};
  ledger.Traced(told);
  std::vector<platform::ProcessEntry> running;
  if (start->Pid % 2 == 0) running.push_back({start->Pid, 0, start->CreationTime});
  std::size_t given = ledger.Settle(running, start->CreationTime).size();
  KAVELIN_FUZZ_CHECK(ledger.CreatorOf({start->Pid, 0, start->CreationTime}) == creator);
  given += ledger.Settle({}, start->CreationTime + 1).size();
  KAVELIN_FUZZ_CHECK(given <= 1);
  return 0;
}
