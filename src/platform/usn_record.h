#pragma once
// The update sequence number in the change-journal record a volume gives for
// one file (FSCTL_READ_FILE_USN_DATA). Read by byte offsets, not through a
// struct, so that the 32-bit and the 64-bit build read the same fields
// whatever the compiler's packing: both record versions start with
// RecordLength (4 bytes) and MajorVersion (2 bytes); the Usn (8 bytes)
// follows the file's and its folder's reference numbers, 8 bytes each in
// version 2 (NTFS) and 16 each in version 3 (ReFS).
//
// Portable, so that the host tests can check it.

#include <cstddef>
#include <cstdint>
#include <span>

namespace kavelin::platform {

inline constexpr std::size_t kUsnRecordV2UsnOffset = 24;
inline constexpr std::size_t kUsnRecordV3UsnOffset = 40;

// The Usn of the record in bytes; false when the bytes hold no whole record
// of version 2 or 3.
[[nodiscard]] inline bool UsnOfRecord(std::span<const std::byte> bytes, std::uint64_t& usn) noexcept {
  const auto little = [&](std::size_t at, std::size_t size) {
    std::uint64_t value = 0;
    for (std::size_t i = size; i-- > 0;) value = (value << 8) | std::to_integer<std::uint64_t>(bytes[at + i]);
    return value;
  };
  if (bytes.size() < 8) return false;
  const std::uint64_t length = little(0, 4);
  const std::uint64_t major = little(4, 2);
  std::size_t offset = 0;
  if (major == 2) {
    offset = kUsnRecordV2UsnOffset;
  } else if (major == 3) {
    offset = kUsnRecordV3UsnOffset;
  } else {
    return false;
  }
  if (length < offset + 8 || length > bytes.size()) return false;
  usn = little(offset, 8);
  return true;
}

}  // namespace kavelin::platform
