/*
 * Converts a LogRecord to and from its 932-byte on-disk form, field by field in declaration order.
 * Each number is written byte by byte, least significant first, so the host's layout and byte
 * order do not matter. RecordWriter and RecordReader each keep a running position, so the order of
 * their calls is the layout. The file also sorts modes into manual and automatic ones and applies
 * the log's and pop-up's filter with that.
 */
#include "log/log_record.h"

#include <algorithm>

namespace kavelin {
namespace {

// The calls in EncodeLogRecord fill exactly 932 bytes: 3 × 260 texts, 8 × 2 time parts, 2 × 64
// texts, then 4 + 4 for Mode and Detail.
class RecordWriter {
 public:
  explicit RecordWriter(LogRecordBytes& bytes) noexcept : bytes_(bytes) {}

  template <std::size_t N>
  void Text(const FixedText<N>& field) noexcept {
    std::transform(field.Bytes.begin(), field.Bytes.end(), bytes_.begin() + pos_,
                   [](char c) { return static_cast<std::byte>(c); });
    pos_ += N;
  }
  void Number(std::uint32_t value, std::size_t width) noexcept {
    // Least significant byte first: 0x0102 with width 2 writes 0x02, then 0x01.
    for (std::size_t i = 0; i < width; ++i) bytes_[pos_++] = static_cast<std::byte>((value >> (8 * i)) & 0xFF);
  }

 private:
  LogRecordBytes& bytes_;
  std::size_t pos_ = 0;
};

class RecordReader {
 public:
  explicit RecordReader(std::span<const std::byte, kLogRecordSize> bytes) noexcept : bytes_(bytes) {}

  template <std::size_t N>
  void Text(FixedText<N>& field) noexcept {
    const auto text = bytes_.subspan(pos_, N);
    std::transform(text.begin(), text.end(), field.Bytes.begin(), [](std::byte b) { return static_cast<char>(b); });
    pos_ += N;
  }
  std::uint32_t Number(std::size_t width) noexcept {
    std::uint32_t value = 0;
    // The inverse of RecordWriter::Number: the bytes 0x02, 0x01 give 0x0102.
    for (std::size_t i = 0; i < width; ++i) value |= std::to_integer<std::uint32_t>(bytes_[pos_++]) << (8 * i);
    return value;
  }

 private:
  std::span<const std::byte, kLogRecordSize> bytes_;
  std::size_t pos_ = 0;
};

}  // namespace

LogRecordBytes EncodeLogRecord(const LogRecord& record) noexcept {
  LogRecordBytes bytes{};
  RecordWriter out(bytes);
  out.Text(record.ImagePath);
  out.Text(record.CommandLine);
  out.Text(record.ParentPath);
  const auto& t = record.Time;
  // Two bytes per part in this order, matching offsets 780 to 795 of LogRecord.
  for (std::uint16_t part : {t.Year, t.Month, t.DayOfWeek, t.Day, t.Hour, t.Minute, t.Second, t.Milliseconds}) {
    out.Number(part, 2);
  }
  out.Text(record.CompanyName);
  out.Text(record.FileDescription);
  // Written as its int32 bit pattern through uint32, so a negative value comes back unchanged when
  // decoded.
  out.Number(static_cast<std::uint32_t>(record.Mode), 4);
  out.Number(static_cast<std::uint32_t>(record.Detail), 4);
  return bytes;
}

LogRecord DecodeLogRecord(std::span<const std::byte, kLogRecordSize> bytes) noexcept {
  LogRecord record;
  RecordReader in(bytes);
  in.Text(record.ImagePath);
  in.Text(record.CommandLine);
  in.Text(record.ParentPath);
  auto& t = record.Time;
  for (std::uint16_t* part :
       {&t.Year, &t.Month, &t.DayOfWeek, &t.Day, &t.Hour, &t.Minute, &t.Second, &t.Milliseconds}) {
    *part = static_cast<std::uint16_t>(in.Number(2));
  }
  in.Text(record.CompanyName);
  in.Text(record.FileDescription);
  // The value is not checked against the named modes: one outside them is kept as it stands.
  record.Mode = static_cast<LogMode>(static_cast<std::int32_t>(in.Number(4)));
  record.Detail = static_cast<std::int32_t>(in.Number(4));
  return record;
}

bool IsManualDecision(LogMode mode) noexcept {
  switch (mode) {
    case LogMode::UserAllow:
    case LogMode::UserBlock:
    case LogMode::UserTrust:
    case LogMode::UserBan:
    // A failed block or ban counts as manual: the user chose it, and only the ending failed.
    case LogMode::UserBlockFailed:
    case LogMode::UserBanFailed: return true;
    default: return false;
  }
}

// Worked example: filter 1 (manual only) with mode 4 is not manual, so filterType !=
// kFilterManualOnly is false and the decision is held back, while mode 0 passes.
bool DecisionPassesFilter(bool enabled, std::int32_t filterType, LogMode mode) noexcept {
  if (!enabled) return false;
  // Unknown filter values (a hand-edited Set.ini) let everything through.
  return IsManualDecision(mode) ? filterType != kFilterAutomaticOnly : filterType != kFilterManualOnly;
}

}  // namespace kavelin
