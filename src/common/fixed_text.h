#pragma once
// Fixed-width text fields of Kavelin's record files. A field holds exactly N
// bytes in the ANSI code page. Assigning cuts or pads with spaces to N bytes;
// a double-byte character the cut would split is left out and its first byte
// becomes a space, so the field keeps its width and holds no broken character.
// A field that was never assigned holds N NUL bytes.

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "common/text.h"
#include "platform/ansi_codec.h"

namespace kavelin {

// Copies ansi into field, cut or space-padded as described above.
void AssignAnsiField(std::span<char> field, std::string_view ansi) noexcept;

template <std::size_t N>
struct FixedText {
  std::array<char, N> Bytes{};  // all NUL until assigned

  // Assigns UTF-8 text, converted to the ANSI code page.
  void Assign(std::string_view utf8) { AssignAnsiField(Bytes, platform::Utf8ToAnsi(utf8)); }
  // The field as text: ReadFixedText of its UTF-8 form.
  [[nodiscard]] std::string Read() const { return ReadFixedText(platform::AnsiToUtf8(Raw())); }
  [[nodiscard]] std::string_view Raw() const noexcept { return {Bytes.data(), N}; }

  friend bool operator==(const FixedText&, const FixedText&) = default;
};

}  // namespace kavelin
