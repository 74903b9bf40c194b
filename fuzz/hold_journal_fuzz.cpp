// Hold.dat as anyone may leave it: reading never takes a record it cannot
// check, every process it takes stands as a whole record of the file at its
// place, and what it takes is written back to the very same records.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz_check.h"
#include "platform/fake/fake_file_system.h"
#include "watch/hold_journal.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kavelin;
  constexpr const char* kJournal = "C:\\Kavelin\\Hold.dat";
  const std::string file(reinterpret_cast<const char*>(data), size);
  platform::fake::FakeFileSystem files;
  files.PutFile(kJournal, file);
  HoldJournal journal(files, kJournal);
  const std::vector<HeldProcess> held = journal.Read();
  KAVELIN_FUZZ_CHECK(held.size() <= size / kHoldRecordSize);
  for (const HeldProcess& process : held) {
    const HoldRecordBytes record = EncodeHoldRecord(process);
    bool found = false;
    for (std::size_t at = 0; at + kHoldRecordSize <= size && !found; at += kHoldRecordSize) {
      found = std::memcmp(record.data(), data + at, kHoldRecordSize) == 0;
    }
    KAVELIN_FUZZ_CHECK(found);
  }
  KAVELIN_FUZZ_CHECK(journal.Write(held));
  KAVELIN_FUZZ_CHECK(journal.Read() == held);
  KAVELIN_FUZZ_CHECK(files.Contents(kJournal).size() == held.size() * kHoldRecordSize);
  return 0;
}
