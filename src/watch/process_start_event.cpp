#include "watch/process_start_event.h"

#include <string_view>

#include "platform/wtf8.h"

namespace kavelin {
namespace {

// Reads little-endian fields one after another, never past the end.
class FieldReader {
 public:
  explicit FieldReader(std::span<const std::byte> data) noexcept : data_(data) {}

  [[nodiscard]] bool Skip(std::size_t bytes) noexcept {
    if (data_.size() - at_ < bytes) return false;
    at_ += bytes;
    return true;
  }
  template <typename Number>
  [[nodiscard]] bool Read(Number& value) noexcept {
    if (data_.size() - at_ < sizeof(Number)) return false;
    std::uint64_t read = 0;
    for (std::size_t i = sizeof(Number); i-- > 0;) read = read << 8 | std::to_integer<std::uint64_t>(data_[at_ + i]);
    value = static_cast<Number>(read);
    at_ += sizeof(Number);
    return true;
  }
  // A SID as the provider writes it: revision, count of sub-authorities, a
  // 6-byte authority, then that many 32-bit sub-authorities.
  [[nodiscard]] bool SkipSid() noexcept {
    constexpr std::size_t kFixedPart = 8;
    if (data_.size() - at_ < kFixedPart) return false;
    const auto subAuthorities = std::to_integer<std::size_t>(data_[at_ + 1]);
    return Skip(kFixedPart + 4 * subAuthorities);
  }
  // UTF-16LE up to its NUL or the end of the bytes, at most kTraceNameUnits units.
  [[nodiscard]] std::u16string ReadName() {
    std::u16string units;
    while (data_.size() - at_ >= 2 && units.size() < kTraceNameUnits) {
      const auto unit =
          static_cast<char16_t>(std::to_integer<unsigned>(data_[at_]) | std::to_integer<unsigned>(data_[at_ + 1]) << 8);
      at_ += 2;
      if (unit == u'\0') break;
      units += unit;
    }
    return units;
  }

 private:
  std::span<const std::byte> data_;
  std::size_t at_ = 0;
};

}  // namespace

std::optional<ProcessStartEvent> ReadProcessStart(std::uint16_t id, std::uint8_t version, std::uint32_t creatorPid,
                                                  std::span<const std::byte> data) {
  if (id != kProcessStartEventId) return std::nullopt;
  ProcessStartEvent event;
  event.CreatorPid = creatorPid;
  FieldReader fields(data);
  std::uint32_t unused32 = 0;
  std::uint64_t unused64 = 0;
  if (version >= 3) {
    // PID, its sequence number, creation time, parent PID, the parent's
    // sequence number, session, flags, the token's elevation type and
    // whether it is elevated, its mandatory label; then the name.
    if (!fields.Read(event.Pid) || !fields.Read(unused64) || !fields.Read(event.CreationTime) ||
        !fields.Read(event.ParentPid) || !fields.Read(unused64) || !fields.Read(event.SessionId) ||
        !fields.Read(unused32) || !fields.Read(unused32) || !fields.Read(unused32) || !fields.SkipSid()) {
      return std::nullopt;
    }
  } else {
    if (!fields.Read(event.Pid) || !fields.Read(event.CreationTime) || !fields.Read(event.ParentPid) ||
        !fields.Read(event.SessionId)) {
      return std::nullopt;
    }
    if (version >= 1 && !fields.Read(unused32)) return std::nullopt;  // flags
  }
  const std::u16string name = fields.ReadName();
  event.ImageName = platform::Wtf8FromUnits(std::u16string_view(name));
  return event;
}

}  // namespace kavelin
