#include "platform/posix/ini_profile_file.h"

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/ansi_codec.h"

namespace kavelin::platform::posix {
namespace {

// One line of the file and the line end that followed it ("" on a last line
// without one).
struct Line {
  std::string Text;
  std::string End;
};

std::vector<Line> SplitLines(std::string_view bytes) {
  std::vector<Line> lines;
  std::size_t start = 0;
  while (start < bytes.size()) {
    const std::size_t stop = bytes.find_first_of("\r\n", start);
    if (stop == std::string_view::npos) {
      lines.push_back({std::string(bytes.substr(start)), ""});
      break;
    }
    const std::size_t endLength = (bytes[stop] == '\r' && stop + 1 < bytes.size() && bytes[stop + 1] == '\n') ? 2 : 1;
    lines.push_back({std::string(bytes.substr(start, stop - start)), std::string(bytes.substr(stop, endLength))});
    start = stop + endLength;
  }
  return lines;
}

std::string_view Trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Names in the ANSI code page, compared without regard to ASCII case. The
// second byte of a double-byte character may look like a letter; it is
// compared exactly.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (IsAnsiLeadByte(static_cast<unsigned char>(a[i])) && i + 1 < a.size()) {
      if (a[i] != b[i] || a[i + 1] != b[i + 1]) return false;
      ++i;
    } else if (AsciiLower(a[i]) != AsciiLower(b[i])) {
      return false;
    }
  }
  return true;
}

// The name of a section header line ("[name]"), or nothing for any other line.
std::optional<std::string_view> SectionName(std::string_view line) {
  const std::string_view text = Trim(line);
  if (text.empty() || text.front() != '[') return std::nullopt;
  const auto close = text.find(']');
  if (close == std::string_view::npos) return std::nullopt;
  return Trim(text.substr(1, close - 1));
}

// A key line: its name, and its value when it has an '='.
struct Entry {
  std::string_view Name;
  std::optional<std::string_view> Value;
};

Entry EntryOf(std::string_view line) {
  const auto equals = line.find('=');
  if (equals == std::string_view::npos) return {Trim(line), std::nullopt};
  return {Trim(line.substr(0, equals)), Trim(line.substr(equals + 1))};
}

// Where a section and a key stand in the file.
struct Place {
  std::optional<std::size_t> Section;  // the header line
  std::size_t LastContent = 0;         // the section's last line that is not blank
  std::optional<std::size_t> Key;
};

Place Find(const std::vector<Line>& lines, std::string_view section, std::string_view key) {
  Place place;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const auto name = SectionName(lines[i].Text);
    if (!place.Section) {
      if (name && SameName(*name, section)) place.Section = place.LastContent = i;
      continue;
    }
    if (name) break;
    if (Trim(lines[i].Text).empty()) continue;
    place.LastContent = i;
    if (!place.Key && SameName(EntryOf(lines[i].Text).Name, key)) place.Key = i;
  }
  return place;
}

// GetPrivateProfileInt's reading of a value: blanks skipped, an optional sign,
// then digits; "0x", "0o" and "0b" switch to hexadecimal, octal and binary.
// The number ends at the first character that is not a digit, and wraps
// around in 32 bits.
std::int32_t ProfileInteger(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && static_cast<unsigned char>(text[i]) <= ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  unsigned base = 10;
  if (i + 1 < text.size() && text[i] == '0') {
    switch (text[i + 1]) {
      case 'x': base = 16; break;
      case 'o': base = 8; break;
      case 'b': base = 2; break;
      default: break;
    }
    if (base != 10) i += 2;
  }
  std::uint32_t value = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    unsigned digit = 0;
    if (c >= '0' && c <= '9') {
      digit = static_cast<unsigned>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      digit = static_cast<unsigned>(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'F') {
      digit = static_cast<unsigned>(c - 'A' + 10);
    } else {
      break;
    }
    if (digit >= base) break;
    value = value * base + digit;
  }
  return static_cast<std::int32_t>(negative ? 0u - value : value);
}

// A value in matching quotes is read without them.
std::string_view Unquoted(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

// The whole file; false when it exists but cannot be read.
bool ReadAll(FileSystem& files, const std::string& path, std::string& bytes) {
  auto file = files.Open(path, FileAccess::Read, FileCreation::OpenExisting);
  if (!file) {
    if (files.PathExists(path)) return false;
    bytes.clear();
    return true;
  }
  std::uint64_t size = 0;
  if (!file->Size(size)) return false;
  std::string data(static_cast<std::size_t>(size), '\0');
  std::size_t got = 0;
  if (!file->ReadAt(0, std::as_writable_bytes(std::span(data.data(), data.size())), got)) return false;
  data.resize(got);
  bytes = std::move(data);
  return true;
}

constexpr std::string_view kLineEnd = "\r\n";

}  // namespace

std::int32_t IniProfileFile::ReadInt(const std::string& section, const std::string& key, std::int32_t defaultValue,
                                     const std::string& path) noexcept {
  try {
    std::string bytes;
    if (!ReadAll(files_, path, bytes)) return defaultValue;
    const std::vector<Line> lines = SplitLines(bytes);
    const Place place = Find(lines, Utf8ToAnsi(section), Utf8ToAnsi(key));
    if (!place.Key) return defaultValue;
    const auto value = EntryOf(lines[*place.Key].Text).Value;
    if (!value || Unquoted(*value).empty()) return defaultValue;
    return ProfileInteger(Unquoted(*value));
  } catch (...) {
    return defaultValue;
  }
}

bool IniProfileFile::ReadString(const std::string& section, const std::string& key, std::string& value,
                                const std::string& path) noexcept {
  try {
    std::string bytes;
    if (!ReadAll(files_, path, bytes)) return false;
    const std::vector<Line> lines = SplitLines(bytes);
    const Place place = Find(lines, Utf8ToAnsi(section), Utf8ToAnsi(key));
    if (!place.Key) return false;
    const auto read = EntryOf(lines[*place.Key].Text).Value;
    std::string text = read ? AnsiToUtf8(Unquoted(*read)) : std::string();
    value = std::move(text);
    return true;
  } catch (...) {
    return false;
  }
}

bool IniProfileFile::WriteString(const std::string& section, const std::string& key, const std::string& value,
                                 const std::string& path) noexcept {
  try {
    std::string bytes;
    if (!ReadAll(files_, path, bytes)) return false;
    std::vector<Line> lines = SplitLines(bytes);
    const std::string ansiSection = Utf8ToAnsi(section), ansiKey = Utf8ToAnsi(key), ansiValue = Utf8ToAnsi(value);
    const Place place = Find(lines, ansiSection, ansiKey);
    if (place.Key) {
      // The key keeps its spelling in the file; only the value changes.
      Line& line = lines[*place.Key];
      line.Text = std::string(EntryOf(line.Text).Name) + "=" + ansiValue;
    } else {
      std::size_t insertAt = lines.size();
      std::vector<Line> added;
      if (place.Section) {
        insertAt = place.LastContent + 1;
      } else {
        added.push_back({"[" + ansiSection + "]", std::string(kLineEnd)});
      }
      added.push_back({ansiKey + "=" + ansiValue, std::string(kLineEnd)});
      if (insertAt > 0 && lines[insertAt - 1].End.empty()) lines[insertAt - 1].End = kLineEnd;
      lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insertAt), added.begin(), added.end());
    }
    std::string out;
    for (const Line& line : lines) out += line.Text + line.End;

    auto file = files_.Open(path, FileAccess::ReadWrite, FileCreation::OpenAlways);
    return file && file->WriteAt(0, std::as_bytes(std::span(out.data(), out.size()))) && file->Resize(out.size());
  } catch (...) {
    return false;
  }
}

}  // namespace kavelin::platform::posix
