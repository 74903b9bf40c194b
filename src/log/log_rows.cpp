/*
 * Loads Log.dat into a compact form and renders the viewer's rows from it when asked. ReadLog
 * decodes each 932-byte record straight from the bytes at LogRecord's offsets and interns its five
 * texts, so equal texts share one TextId. RowText and IconPathOf map a list row to a block and a
 * place with PlaceOfRow, newest record first. WriteText renders the same rows in the ANSI code
 * page for saving. ids_ keys are views into texts_, so both are filled and cleared together.
 */
#include "log/log_rows.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>

#include "common/text.h"
#include "log/log_record.h"
#include "log/log_text.h"
#include "platform/ansi_codec.h"

namespace kavelin {
namespace {

constexpr const char* kTimeLabel = "时间> ";
constexpr const char* kProgramLabel = "程序> ";
constexpr const char* kParamLabel = "参数> ";
constexpr const char* kCompanyLabel = "公司-> ";
constexpr const char* kDescriptionLabel = "  描述-> ";
constexpr const char* kParentLabel = "父程序> ";
constexpr std::string_view kLineEnd = "\r\n";

// Records are read this many at a time.
constexpr std::size_t kRecordsPerRead = 1024;
// The saved text goes to the file in pieces of about this size.
constexpr std::size_t kWriteChunk = 1 << 20;

// Gives all width bytes of the field, NUL and padding included; Intern cuts them.
std::string_view FieldOf(std::span<const std::byte> record, std::size_t offset, std::size_t width) noexcept {
  return {reinterpret_cast<const char*>(record.data()) + offset, width};
}

std::int32_t Int32At(std::span<const std::byte> record, std::size_t offset) noexcept {
  std::uint32_t value = 0;
  // Builds the value from the top byte down, which reads little-endian: 01 00 00 00 gives 1, and
  // FF FF FF FF gives -1 after the cast.
  for (int i = 3; i >= 0; --i) value = value << 8 | std::to_integer<std::uint32_t>(record[offset + i]);
  return static_cast<std::int32_t>(value);
}

std::uint16_t UInt16At(std::span<const std::byte> record, std::size_t offset) noexcept {
  // Little-endian: the bytes E8 07 give 0x07E8.
  return static_cast<std::uint16_t>(std::to_integer<unsigned>(record[offset]) |
                                    std::to_integer<unsigned>(record[offset + 1]) << 8);
}

// Fills only Mode and Detail, which is all LogOutcomeText is given here; a mode with no named
// enumerator goes in as it stands.
std::string OutcomeText(std::int32_t mode, std::int32_t detail) {
  LogRecord record;
  record.Mode = static_cast<LogMode>(mode);
  record.Detail = detail;
  return LogOutcomeText(record);
}

}  // namespace

// Worked example: n = 8 gives block 7 / 7 + 1 = 2 and row 7 % 7 + 1 = 1, the first row of the
// second newest record. n = 7 is block 1, row 7, and n below 1 gives block 0, row 0.
RowPlace PlaceOfRow(std::int64_t n) noexcept {
  if (n < 1) return {};
  return {(n - 1) / kRowsPerRecord + 1, static_cast<std::int32_t>((n - 1) % kRowsPerRecord) + 1};
}

TextId LogRows::Intern(std::string_view ansi) {
  // Padding and what follows a NUL never show; the bytes are cut before they
  // are looked up, so equal texts meet whatever their padding.
  const std::string cut = ReadFixedText(ansi);
  if (const auto found = ids_.find(cut); found != ids_.end()) return found->second;
  // An id is its index in texts_, counting up from 0 in the order texts are first seen.
  const auto id = static_cast<TextId>(texts_.size());
  texts_.push_back({cut, platform::AnsiToUtf8(cut)});
  // The key views the stored copy, not cut, which dies on return; a deque's push_back leaves
  // earlier elements in place, so older keys stay valid.
  ids_.emplace(texts_.back().Ansi, id);
  return id;
}

void LogRows::Clear() noexcept {
  records_.clear();
  // Asks to release the memory of a long log as well, not only to drop its records.
  records_.shrink_to_fit();
  ids_.clear();
  texts_.clear();
}

void LogRows::ReadLog(platform::FileSystem& files, const std::string& logPath) {
  Clear();
  const auto file = files.Open(logPath, platform::FileAccess::Read, platform::FileCreation::OpenExisting);
  std::uint64_t length = 0;
  if (file == nullptr || !file->Size(length)) return;
  // Integer division leaves out a trailing partial record: a 2000-byte file gives 2 records (1864
  // bytes), and its last 136 bytes are never read.
  const std::uint64_t count = length / kLogRecordSize;
  records_.reserve(static_cast<std::size_t>(count));
  std::vector<std::byte> buffer(kRecordsPerRead * kLogRecordSize);
  for (std::uint64_t first = 0; first < count; first += kRecordsPerRead) {
    // The last read asks only for what remains: 2500 records are read as 1024, 1024 and 452.
    const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(kRecordsPerRead, count - first));
    std::size_t got = 0;
    // A failed read returns, keeping the records already pushed.
    if (!file->ReadAt(first * kLogRecordSize, std::span(buffer.data(), wanted * kLogRecordSize), got)) return;
    // got may fall short of wanted; only the whole records in it are decoded.
    for (std::size_t i = 0; i < got / kLogRecordSize; ++i) {
      const std::span<const std::byte> bytes(buffer.data() + i * kLogRecordSize, kLogRecordSize);
      Record record{};
      record.ImagePath = Intern(FieldOf(bytes, offsetof(LogRecord, ImagePath), 260));
      record.CommandLine = Intern(FieldOf(bytes, offsetof(LogRecord, CommandLine), 260));
      record.ParentPath = Intern(FieldOf(bytes, offsetof(LogRecord, ParentPath), 260));
      record.CompanyName = Intern(FieldOf(bytes, offsetof(LogRecord, CompanyName), 64));
      record.FileDescription = Intern(FieldOf(bytes, offsetof(LogRecord, FileDescription), 64));
      std::array<std::uint16_t, 8> time{};
      for (std::size_t k = 0; k < time.size(); ++k) time[k] = UInt16At(bytes, offsetof(LogRecord, Time) + 2 * k);
      record.Time = {time[0], time[1], time[2], time[3], time[4], time[5], time[6], time[7]};
      record.Mode = Int32At(bytes, offsetof(LogRecord, Mode));
      record.Detail = Int32At(bytes, offsetof(LogRecord, Detail));
      records_.push_back(record);
    }
    if (got < wanted * kLogRecordSize) return;  // the file shrank meanwhile
  }
}

std::string LogRows::RowText(std::int64_t n) const {
  // A row below 1 or past RowCount gives empty text instead of indexing outside records_.
  if (n < 1 || n > RowCount()) return {};
  const RowPlace place = PlaceOfRow(n);
  const Record& record = RecordOfBlock(place.Block);
  // Row 7 falls to the default case: the blank line between records.
  switch (place.Row) {
    case 1: return kTimeLabel + FormatLogTime(record.Time);
    case 2: return kProgramLabel + Text(record.ImagePath);
    case 3: return kParamLabel + Text(record.CommandLine);
    case 4: return kCompanyLabel + Text(record.CompanyName) + kDescriptionLabel + Text(record.FileDescription);
    case 5: return kParentLabel + Text(record.ParentPath);
    case 6: return OutcomeText(record.Mode, record.Detail);
    default: return {};
  }
}

std::optional<TextId> LogRows::IconPathOf(std::int64_t n) const noexcept {
  if (n < 1 || n > RowCount()) return std::nullopt;
  const RowPlace place = PlaceOfRow(n);
  if (place.Row == kProgramRow) return RecordOfBlock(place.Block).ImagePath;
  if (place.Row == kParentRow) return RecordOfBlock(place.Block).ParentPath;
  return std::nullopt;
}

bool LogRows::WriteText(platform::File& file) const {
  // Each distinct text is converted once; the saved line is the shown row in
  // the ANSI code page.
  std::vector<std::string> ansi(texts_.size());
  // Tracks which ids are done separately, since a converted text may itself be empty.
  std::vector<bool> converted(texts_.size());
  const auto textOf = [&](TextId id) -> const std::string& {
    if (!converted[id]) {
      ansi[id] = platform::Utf8ToAnsi(texts_[id].Utf8);
      converted[id] = true;
    }
    return ansi[id];
  };
  // Labels are converted once per save, not once per record.
  const std::string timeLabel = platform::Utf8ToAnsi(kTimeLabel);
  const std::string programLabel = platform::Utf8ToAnsi(kProgramLabel);
  const std::string paramLabel = platform::Utf8ToAnsi(kParamLabel);
  const std::string companyLabel = platform::Utf8ToAnsi(kCompanyLabel);
  const std::string descriptionLabel = platform::Utf8ToAnsi(kDescriptionLabel);
  const std::string parentLabel = platform::Utf8ToAnsi(kParentLabel);

  std::string chunk;
  // Spare room past kWriteChunk for the block that pushes the chunk over the limit before it is
  // flushed.
  chunk.reserve(kWriteChunk + 4096);
  std::uint64_t offset = 0;
  // The offset moves on whether or not the write took; a false result makes WriteText return at
  // once, so nothing is written after a failure.
  const auto flush = [&]() {
    const bool written = file.WriteAt(offset, std::as_bytes(std::span(chunk.data(), chunk.size())));
    offset += chunk.size();
    chunk.clear();
    return written;
  };
  // Block 1 is the newest record, so the saved text keeps the list's order.
  for (std::int64_t block = 1; block <= RecordCount(); ++block) {
    const Record& record = RecordOfBlock(block);
    const auto line = [&](std::initializer_list<std::string_view> parts) {
      for (const auto part : parts) chunk += part;
      chunk += kLineEnd;
    };
    line({timeLabel, FormatLogTime(record.Time)});
    line({programLabel, textOf(record.ImagePath)});
    line({paramLabel, textOf(record.CommandLine)});
    line({companyLabel, textOf(record.CompanyName), descriptionLabel, textOf(record.FileDescription)});
    line({parentLabel, textOf(record.ParentPath)});
    // The outcome is built in UTF-8 and converted for each record; it is not cached like the
    // record's texts.
    line({platform::Utf8ToAnsi(OutcomeText(record.Mode, record.Detail))});
    // The empty seventh row still gets its CR LF, which separates the records.
    line({});
    // Flushed only between blocks, so a record's lines are never split across two writes.
    if (chunk.size() >= kWriteChunk && !flush()) return false;
  }
  // Writes what remains; with no records nothing is written and the result is true.
  return chunk.empty() || flush();
}

}  // namespace kavelin
