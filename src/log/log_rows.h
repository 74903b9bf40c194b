#pragma once
// The log viewer's list as data: every whole record of Log.dat as a block of
// seven rows, newest record first. Rows are made when asked for, so a list
// over a long log costs little more than its records: each distinct text
// (a path, a command line, a company name) is kept once, and a record is a
// handful of numbers naming its texts.
//
// Rows are numbered from 1, as the list counts them: row n belongs to block
// ceil(n / 7) (block 1 is the newest record) and is row ((n - 1) mod 7) + 1
// of it.

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/clock.h"
#include "platform/file_system.h"

namespace kavelin {

inline constexpr std::int64_t kRowsPerRecord = 7;
// The places in a block of the rows that show a file's icon.
inline constexpr std::int32_t kProgramRow = 2;
inline constexpr std::int32_t kParentRow = 5;

struct RowPlace {
  std::int64_t Block = 0;  // from 1, newest record first
  std::int32_t Row = 0;    // 1 to 7 within the block
};
// The block and place of list row n (from 1).
[[nodiscard]] RowPlace PlaceOfRow(std::int64_t n) noexcept;

// A text kept once for all the records that hold it; ids count from 0.
using TextId = std::uint32_t;

class LogRows {
 public:
  // Reads every whole 932-byte record of the file; a partial record at the
  // end is not shown. A file that cannot be opened, measured or read gives
  // what could be read before the failure (nothing when it cannot be opened).
  void ReadLog(platform::FileSystem& files, const std::string& logPath);
  void Clear() noexcept;

  [[nodiscard]] std::int64_t RecordCount() const noexcept { return static_cast<std::int64_t>(records_.size()); }
  [[nodiscard]] std::int64_t RowCount() const noexcept { return RecordCount() * kRowsPerRecord; }

  // The text of row n, label included ("程序> " and the path ...); empty for
  // the seventh row of a block and for a row that does not exist.
  [[nodiscard]] std::string RowText(std::int64_t n) const;
  // The file whose icon row n shows: the program on row 2 of a block, the
  // parent on row 5; none on the other rows.
  [[nodiscard]] std::optional<TextId> IconPathOf(std::int64_t n) const noexcept;
  // The text of an id, as IconPathOf gives it.
  [[nodiscard]] const std::string& Text(TextId id) const noexcept { return texts_[id].Utf8; }
  [[nodiscard]] std::size_t DistinctTexts() const noexcept { return texts_.size(); }

  // Writes every row, from the first to the last, each followed by CR LF, in
  // the ANSI code page. False when a write failed.
  [[nodiscard]] bool WriteText(platform::File& file) const;

 private:
  struct Record {
    TextId ImagePath, CommandLine, ParentPath, CompanyName, FileDescription;
    platform::SystemTime Time;
    std::int32_t Mode, Detail;
  };
  struct StoredText {
    std::string Ansi;  // as read, padding removed: the key it is found by
    std::string Utf8;
  };

  TextId Intern(std::string_view ansi);
  [[nodiscard]] const Record& RecordOfBlock(std::int64_t block) const noexcept {
    return records_[records_.size() - static_cast<std::size_t>(block)];
  }

  std::vector<Record> records_;   // in file order: the newest last
  std::deque<StoredText> texts_;  // a deque: the keys below point into it
  std::unordered_map<std::string_view, TextId> ids_;
};

}  // namespace kavelin
