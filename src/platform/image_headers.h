#pragma once
// Whether the headers of a program's image, as they lie in a process's memory
// at its image base, are those of a program file. Where the system cannot say
// which file a process's image was mapped from, this is what shows that a file
// is (or is not) the one that runs: the headers name the file's sections,
// sizes, entry point, link time and checksum, and the loader maps them from
// the file unchanged but for the one field it rewrites when it places the
// image elsewhere than the file asks, ImageBase. Portable: a byte comparison.

#include <cstddef>
#include <cstdint>
#include <span>

namespace kavelin::platform {

// The most of the headers compared: they fill the image's first page.
inline constexpr std::size_t kImageHeaderPage = 4096;

namespace image_headers {

inline std::uint32_t ReadLe(std::span<const std::byte> bytes, std::size_t at, std::size_t size) noexcept {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < size; ++i) value |= std::to_integer<std::uint32_t>(bytes[at + i]) << (8 * i);
  return value;
}

}  // namespace image_headers

// True when both hold the same headers: the file's first bytes (at least
// its headers, as SizeOfHeaders gives them, up to kImageHeaderPage) and the
// image's first page equal byte for byte, the optional header's ImageBase
// aside. False for anything that is not a PE image, or is cut short.
[[nodiscard]] inline bool SameImageHeaders(std::span<const std::byte> inMemory,
                                           std::span<const std::byte> inFile) noexcept {
  using image_headers::ReadLe;
  constexpr std::size_t kLfanewAt = 0x3C;
  constexpr std::size_t kOptionalHeaderAt = 24;  // after "PE\0\0" and the file header
  if (inFile.size() < kLfanewAt + 4 || ReadLe(inFile, 0, 2) != 0x5A4D) return false;  // "MZ"
  const std::size_t pe = ReadLe(inFile, kLfanewAt, 4);
  const std::size_t optional = pe + kOptionalHeaderAt;
  // Magic (2), then SizeOfHeaders at 60 in both layouts.
  if (pe > kImageHeaderPage || optional + 64 > inFile.size() || ReadLe(inFile, pe, 4) != 0x00004550) return false;
  const std::uint32_t magic = ReadLe(inFile, optional, 2);
  std::size_t imageBaseAt = 0;
  std::size_t imageBaseSize = 0;
  if (magic == 0x10B) {  // PE32: a 4-byte ImageBase at 28
    imageBaseAt = optional + 28;
    imageBaseSize = 4;
  } else if (magic == 0x20B) {  // PE32+: an 8-byte ImageBase at 24
    imageBaseAt = optional + 24;
    imageBaseSize = 8;
  } else {
    return false;
  }
  std::size_t compared = ReadLe(inFile, optional + 60, 4);
  if (compared > kImageHeaderPage) compared = kImageHeaderPage;
  if (compared < optional + 64 || inFile.size() < compared || inMemory.size() < compared) return false;
  for (std::size_t i = 0; i < compared; ++i) {
    if (i >= imageBaseAt && i < imageBaseAt + imageBaseSize) continue;
    if (inMemory[i] != inFile[i]) return false;
  }
  return true;
}

}  // namespace kavelin::platform
