// The update sequence number is read from the record by its offsets, the
// same in the 32-bit and the 64-bit build.
#include "platform/usn_record.h"

#include <gtest/gtest.h>

#include <vector>

namespace kavelin::platform {
namespace {

// A record of the given version and length with the Usn at its offset.
std::vector<std::byte> Record(std::uint16_t major, std::uint32_t length, std::size_t usnAt, std::uint64_t usn,
                              std::size_t size) {
  std::vector<std::byte> bytes(size, std::byte{0xEE});
  const auto put = [&](std::size_t at, std::uint64_t value, std::size_t width) {
    for (std::size_t i = 0; i < width && at + i < size; ++i) bytes[at + i] = std::byte(value >> (8 * i));
  };
  put(0, length, 4);
  put(4, major, 2);
  put(6, 0, 2);
  put(usnAt, usn, 8);
  return bytes;
}

TEST(UsnRecordTest, ReadsTheUsnOfVersionTwoAndThreeRecordsOnlyWhenWhole) {
  constexpr std::uint64_t kUsn = 0x0123456789ABCDEF;
  struct Case {
    const char* What;
    std::vector<std::byte> Bytes;
    bool Read;
  } cases[] = {
      {"version 2 with its name", Record(2, 80, 24, kUsn, 96), true},
      {"version 3 with its name", Record(3, 96, 40, kUsn, 96), true},
      {"version 2 cut before the Usn ends", Record(2, 80, 24, kUsn, 30), false},
      {"version 3 whose length stops before the Usn", Record(3, 44, 40, kUsn, 96), false},
      {"length beyond the bytes returned", Record(2, 200, 24, kUsn, 96), false},
      {"version 4, ranges only", Record(4, 96, 24, kUsn, 96), false},
      {"nothing", {}, false},
  };
  for (const Case& c : cases) {
    std::uint64_t usn = 7;
    EXPECT_EQ(UsnOfRecord(c.Bytes, usn), c.Read) << c.What;
    EXPECT_EQ(usn, c.Read ? kUsn : 7u) << c.What;
  }
}

}  // namespace
}  // namespace kavelin::platform
