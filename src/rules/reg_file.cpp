/*
 * Writes and reads registry export files. EncodeRegText writes the header line, then each key in
 * brackets followed by its values as name=data lines, and EncodeRegFile turns that text into
 * UTF-16LE behind a byte order mark. DecodeRegFile undoes the encoding and DecodeRegText parses
 * the lines back into keys, rejecting the whole text at the first line it cannot read. Strings are
 * quoted with backslash escapes, DWORDs are written as eight hex digits, and expandable strings as
 * UTF-16LE hex bytes ending in a null unit. Any other type is written only as "hex:" with no data,
 * so only its type comes back.
 */
#include "rules/reg_file.h"

#include <cstdint>
#include <cstdio>

#include "platform/wtf8.h"

namespace kavelin {
namespace {

using platform::PolicyValue;
using platform::PolicyValueType;

constexpr std::string_view kHeader = "Windows Registry Editor Version 5.00";

// Escapes only backslash and quote, so C:\a becomes "C:\\a"; TakeQuoted undoes this by taking any
// character after a backslash literally.
std::string Quoted(std::string_view text) {
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '\\' || c == '"') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

// Two lower-case digits per byte, joined by commas with no spaces: the bytes 0x41 0x00 give 41,00.
// The output is never wrapped onto continued lines.
std::string HexBytes(std::string_view bytes) {
  std::string hex;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    char pair[4];
    std::snprintf(pair, sizeof pair, "%02x", static_cast<unsigned char>(bytes[i]));
    if (i != 0) hex += ',';
    hex += pair;
  }
  return hex;
}

std::string Utf16Le(std::string_view utf8) {
  std::u16string units;
  // A text the conversion rejects even with substitution gives no bytes at all, rather than part
  // of the string.
  if (!platform::UnitsFromWtf8(utf8, units, platform::Wtf8Errors::Substitute)) units.clear();
  std::string bytes;
  bytes.reserve(units.size() * 2);
  for (const char16_t unit : units) {
    // Low byte first: the unit 0x20AC gives the bytes AC, 20.
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  return bytes;
}

std::optional<std::string> FromUtf16Le(std::string_view bytes) {
  // An odd count cannot be whole units and is refused.
  if (bytes.size() % 2 != 0) return std::nullopt;
  std::u16string units;
  units.reserve(bytes.size() / 2);
  for (std::size_t i = 0; i < bytes.size(); i += 2) {
    units +=
        static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8);
  }
  return platform::Wtf8FromUnits(std::u16string_view(units));
}

// A quoted text at the start of rest, unescaped; rest moves past it.
std::optional<std::string> TakeQuoted(std::string_view& rest) {
  // Without a closing quote the result is nullopt, and rest is left as it was.
  if (rest.empty() || rest.front() != '"') return std::nullopt;
  std::string text;
  for (std::size_t i = 1; i < rest.size(); ++i) {
    if (rest[i] == '\\' && i + 1 < rest.size()) {
      text += rest[++i];
    } else if (rest[i] == '"') {
      rest.remove_prefix(i + 1);
      return text;
    } else {
      text += rest[i];
    }
  }
  return std::nullopt;
}

std::optional<std::string> ParseHexBytes(std::string_view hex) {
  std::string bytes;
  while (!hex.empty()) {
    while (!hex.empty() && (hex.front() == ' ' || hex.front() == ',')) hex.remove_prefix(1);
    if (hex.empty()) break;
    if (hex.size() < 2) return std::nullopt;
    unsigned value = 0;
    for (int i = 0; i < 2; ++i) {
      const char c = hex[static_cast<std::size_t>(i)];
      value <<= 4;
      if (c >= '0' && c <= '9')
        value |= static_cast<unsigned>(c - '0');
      else if (c >= 'a' && c <= 'f')
        value |= static_cast<unsigned>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F')
        value |= static_cast<unsigned>(c - 'A' + 10);
      else
        return std::nullopt;
    }
    bytes += static_cast<char>(value);
    hex.remove_prefix(2);
  }
  return bytes;
}

std::optional<PolicyValue> ParseValue(std::string_view line) {
  PolicyValue value;
  if (line.starts_with("@")) {
    line.remove_prefix(1);
  } else {
    auto name = TakeQuoted(line);
    if (!name) return std::nullopt;
    value.Name = std::move(*name);
  }
  if (line.empty() || line.front() != '=') return std::nullopt;
  line.remove_prefix(1);
  if (line.starts_with("\"")) {
    auto text = TakeQuoted(line);
    if (!text || !line.empty()) return std::nullopt;
    value.Type = PolicyValueType::String;
    value.Text = std::move(*text);
  } else if (line.starts_with("dword:")) {
    const std::string_view digits = line.substr(6);
    if (digits.empty() || digits.size() > 8) return std::nullopt;
    // Left-padded to eight digits so that exactly four bytes come back, then folded high byte
    // first: "dword:1f" becomes 0000001f, the bytes 00 00 00 1F, and Number 31.
    const auto bytes = ParseHexBytes(std::string(8 - digits.size(), '0') + std::string(digits));
    if (!bytes) return std::nullopt;
    value.Type = PolicyValueType::Dword;
    for (const char byte : *bytes) value.Number = value.Number << 8 | static_cast<unsigned char>(byte);
  } else if (line.starts_with("hex(2):")) {
    const auto bytes = ParseHexBytes(line.substr(7));
    if (!bytes) return std::nullopt;
    auto text = FromUtf16Le(*bytes);
    if (!text) return std::nullopt;
    value.Type = PolicyValueType::ExpandString;
    // The text ends at the first null unit, which drops the terminator EncodeRegText writes and
    // anything after it.
    value.Text = text->substr(0, text->find('\0'));
  } else if (line.starts_with("hex")) {
    value.Type = PolicyValueType::Other;
  } else {
    return std::nullopt;
  }
  return value;
}

}  // namespace

std::string EncodeRegText(const std::vector<RegFileKey>& keys) {
  std::string text(kHeader);
  text += "\r\n";
  for (const RegFileKey& key : keys) {
    text += "\r\n[" + key.Path + "]\r\n";
    for (const PolicyValue& value : key.Values) {
      text += value.Name.empty() ? "@" : Quoted(value.Name);
      text += '=';
      switch (value.Type) {
        case PolicyValueType::String: text += Quoted(value.Text); break;
        case PolicyValueType::ExpandString:
          // The two zero bytes are the terminating null unit, so "a" gives hex(2):61,00,00,00.
          text += "hex(2):" + HexBytes(Utf16Le(value.Text) + std::string(2, '\0'));
          break;
        case PolicyValueType::Dword: {
          char digits[16];
          std::snprintf(digits, sizeof digits, "dword:%08x", static_cast<unsigned>(value.Number));
          text += digits;
          break;
        }
        case PolicyValueType::Other: text += "hex:"; break;
      }
      text += "\r\n";
    }
  }
  return text;
}

std::string EncodeRegFile(const std::vector<RegFileKey>& keys) {
  return std::string("\xFF\xFE", 2) + Utf16Le(EncodeRegText(keys));
}

std::optional<std::vector<RegFileKey>> DecodeRegText(std::string_view text) {
  // A UTF-8 byte order mark is dropped; text that DecodeRegFile found without a UTF-16 mark
  // reaches this point unchanged.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  std::vector<RegFileKey> keys;
  bool headerSeen = false;
  std::string pending;  // a line continued with a trailing backslash
  std::size_t at = 0;
  // Going up to and including size lets a last line without a newline be read; after a final
  // newline, one empty line is read and skipped.
  while (at <= text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    at = end + 1;
    if (line.ends_with('\r')) line.remove_suffix(1);
    std::string joined = pending + std::string(line);
    pending.clear();
    // A continued line: only hex data wraps, and its wrapped lines start with spaces.
    if (joined.ends_with('\\') && joined.find("=hex") != std::string::npos) {
      joined.pop_back();
      pending = joined;
      continue;
    }
    std::string_view trimmed = joined;
    while (!trimmed.empty() && trimmed.front() == ' ') trimmed.remove_prefix(1);
    while (!trimmed.empty() && trimmed.back() == ' ') trimmed.remove_suffix(1);
    if (!headerSeen) {
      if (trimmed.empty()) continue;
      // Only blank lines may come before the header; any other first line rejects the text.
      if (trimmed != kHeader) return std::nullopt;
      headerSeen = true;
      continue;
    }
    if (trimmed.empty() || trimmed.front() == ';') continue;
    if (trimmed.front() == '[') {
      if (trimmed.back() != ']') return std::nullopt;
      // The path between the brackets is kept as written, and every value line after it belongs to
      // this key until the next bracket line.
      keys.push_back({std::string(trimmed.substr(1, trimmed.size() - 2)), {}});
      continue;
    }
    auto value = ParseValue(trimmed);
    // A value line before any key, or a line ParseValue cannot read, rejects the whole text.
    if (!value || keys.empty()) return std::nullopt;
    keys.back().Values.push_back(std::move(*value));
  }
  // A text without the header, or one that ends in a continued line, is rejected.
  if (!headerSeen || !pending.empty()) return std::nullopt;
  return keys;
}

std::optional<std::vector<RegFileKey>> DecodeRegFile(std::string_view bytes) {
  // Only a UTF-16LE mark makes the bytes get converted; anything else is parsed as UTF-8 text.
  if (bytes.starts_with("\xFF\xFE")) {
    const auto text = FromUtf16Le(bytes.substr(2));
    if (!text) return std::nullopt;
    return DecodeRegText(*text);
  }
  return DecodeRegText(bytes);
}

}  // namespace kavelin
