#pragma once
// Queries in version data (a VS_VERSIONINFO block and its children) the way
// VerQueryValue answers them, for the host. Each block is
// {wLength, wValueLength, wType, key (UTF-16, NUL-ended), value, children},
// value and children 32-bit aligned from the start of the data. Lengths are
// taken from the data only as far as they stay inside their parent block.

#include <cstddef>
#include <span>
#include <string_view>

namespace kavelin::platform::posix {

struct VersionValue {
  // The value as its block declares it (wValueLength: bytes for binary
  // values, UTF-16 units for text), cut at the end of the block.
  std::span<const std::byte> Declared;
  // From the start of the value to the end of its block: where a text value
  // is read up to its NUL whatever length was declared.
  std::span<const std::byte> ToBlockEnd;
};

// Finds the block at subBlock ("\\StringFileInfo\\080404B0\\CompanyName"; keys
// match without regard to ASCII case; "\\" is the root). value is untouched
// when there is no such block.
[[nodiscard]] bool FindVersionValue(std::span<const std::byte> data, std::string_view subBlock,
                                    VersionValue& value) noexcept;

}  // namespace kavelin::platform::posix
