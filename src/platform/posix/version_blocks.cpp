/*
 * Walks a VS_VERSIONINFO tree in memory to the block named by a backslash-separated path.
 * ParseBlock turns the header at an offset into a Block of offsets, each clamped to that block's
 * end. FindChild parses children one after another from ChildrenBegin, each starting on a 4-byte
 * boundary, and compares keys with KeyEquals. FindVersionValue starts from the root block at
 * offset 0 and goes down one path part at a time, returning the value at its declared length and
 * also up to its block's end.
 */
#include "platform/posix/version_blocks.h"

#include <algorithm>
#include <cstdint>

namespace kavelin::platform::posix {
namespace {

constexpr std::size_t kHeaderSize = 6;  // wLength, wValueLength, wType

std::uint16_t U16(std::span<const std::byte> bytes, std::size_t at) noexcept {
  return static_cast<std::uint16_t>(std::to_integer<unsigned>(bytes[at]) |
                                    (std::to_integer<unsigned>(bytes[at + 1]) << 8));
}

constexpr std::size_t Align4(std::size_t offset) noexcept { return (offset + 3) & ~std::size_t{3}; }

// One block's parts as offsets into the data; every one lies within [Begin, End].
struct Block {
  std::size_t Begin = 0;
  std::size_t End = 0;
  std::size_t KeyBegin = 0;
  std::size_t KeyEnd = 0;  // at the key's NUL
  std::size_t ValueBegin = 0;
  std::size_t ValueEnd = 0;
  std::size_t ChildrenBegin = 0;
};

// Parses the block at begin, which must end by limit.
bool ParseBlock(std::span<const std::byte> data, std::size_t begin, std::size_t limit, Block& block) noexcept {
  // Checking begin against limit first keeps limit - begin from wrapping.
  if (begin > limit || limit - begin < kHeaderSize) return false;
  const std::size_t length = U16(data, begin);
  // A length shorter than the header or past the parent's end rejects the block, so a child never
  // reaches beyond its parent.
  if (length < kHeaderSize || length > limit - begin) return false;
  Block b;
  b.Begin = begin;
  b.End = begin + length;
  b.KeyBegin = begin + kHeaderSize;
  std::size_t at = b.KeyBegin;
  while (at + 2 <= b.End && U16(data, at) != 0) at += 2;
  // Keys are UTF-16 ended by a NUL unit, which must lie inside the block.
  if (at + 2 > b.End) return false;  // the key has no end inside the block
  b.KeyEnd = at;
  const std::size_t valueUnits = U16(data, begin + 2);
  // wType 1 marks text, whose value length counts 16-bit units; any other type counts bytes.
  // Example: wValueLength 5 with wType 1 is 10 bytes.
  const std::size_t valueBytes = U16(data, begin + 4) == 1 ? valueUnits * 2 : valueUnits;
  // The value starts at the 4-byte boundary after the key's NUL, and clamping to End keeps every
  // offset inside the block even when declared lengths overrun it.
  b.ValueBegin = std::min(Align4(at + 2), b.End);
  b.ValueEnd = std::min(b.ValueBegin + valueBytes, b.End);
  b.ChildrenBegin = std::min(Align4(b.ValueBegin + valueBytes), b.End);
  block = b;
  return true;
}

bool KeyEquals(std::span<const std::byte> data, const Block& block, std::string_view name) noexcept {
  if ((block.KeyEnd - block.KeyBegin) / 2 != name.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const unsigned unit = U16(data, block.KeyBegin + 2 * i);
    const auto lower = [](unsigned c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; };
    // Only ASCII key units can match, and letters compare without case, so "stringfileinfo" finds
    // "StringFileInfo".
    if (unit > 0x7F || lower(unit) != lower(static_cast<unsigned char>(name[i]))) return false;
  }
  return true;
}

bool FindChild(std::span<const std::byte> data, const Block& parent, std::string_view name, Block& child) noexcept {
  std::size_t at = parent.ChildrenBegin;
  Block candidate;
  while (ParseBlock(data, at, parent.End, candidate)) {
    if (KeyEquals(data, candidate, name)) {
      child = candidate;
      return true;
    }
    at = Align4(candidate.End);  // every block is at least kHeaderSize long: the walk always advances
  }
  return false;
}

}  // namespace

bool FindVersionValue(std::span<const std::byte> data, std::string_view subBlock, VersionValue& value) noexcept {
  Block block;
  if (!ParseBlock(data, 0, data.size(), block)) return false;
  while (!subBlock.empty()) {
    // Leading and repeated backslashes are skipped, so "\\A\\\\B" and "A\\B" reach the same block;
    // an empty path or one of only backslashes gives the root.
    const std::size_t start = subBlock.find_first_not_of('\\');
    if (start == std::string_view::npos) break;
    subBlock.remove_prefix(start);
    const std::size_t end = std::min(subBlock.find('\\'), subBlock.size());
    Block child;
    if (!FindChild(data, block, subBlock.substr(0, end), child)) return false;
    block = child;
    subBlock.remove_prefix(end);
  }
  // ParseBlock has clamped ValueEnd and End to the data, so both spans lie within it.
  value.Declared = data.subspan(block.ValueBegin, block.ValueEnd - block.ValueBegin);
  value.ToBlockEnd = data.subspan(block.ValueBegin, block.End - block.ValueBegin);
  return true;
}

}  // namespace kavelin::platform::posix
