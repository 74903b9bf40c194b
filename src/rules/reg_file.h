#pragma once
// .reg files as Registry Editor 5.00 writes and imports them: UTF-16LE with
// a byte-order mark, CR LF lines, a key per "[HKEY_...\path]" line and a
// value per line below it:
//
//   "name"="text"             REG_SZ; \ and " escaped with a backslash
//   "name"=dword:0000000a     REG_DWORD, eight hexadecimal digits
//   "name"=hex(2):41,00,00,00 REG_EXPAND_SZ, its UTF-16LE bytes with the NUL
//   @=...                     the key's default value (name empty)
//
// A line ending in a backslash goes on in the next (Registry Editor wraps
// long hex lines so); lines starting with ';' are comments. One codec reads
// and writes, so what Kavelin exports it also reads back unchanged.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/policy_registry.h"

namespace kavelin {

struct RegFileKey {
  std::string Path;  // as written in the brackets: HKEY_LOCAL_MACHINE\Software\...
  std::vector<platform::PolicyValue> Values;

  friend bool operator==(const RegFileKey&, const RegFileKey&) = default;
};

// The text of the file, UTF-8, with its header.
[[nodiscard]] std::string EncodeRegText(const std::vector<RegFileKey>& keys);
// The file's bytes: the text as UTF-16LE after a byte-order mark.
[[nodiscard]] std::string EncodeRegFile(const std::vector<RegFileKey>& keys);

// Reads text written as EncodeRegText writes it (or as Registry Editor does,
// for these three types; a value of another type is read as Other). Nothing
// when the header is missing or a line is neither a key, a value, a comment
// nor empty.
[[nodiscard]] std::optional<std::vector<RegFileKey>> DecodeRegText(std::string_view text);
// The same from the file's bytes: UTF-16LE with its byte-order mark, or UTF-8.
[[nodiscard]] std::optional<std::vector<RegFileKey>> DecodeRegFile(std::string_view bytes);

}  // namespace kavelin
