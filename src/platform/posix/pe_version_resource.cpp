/*
 * Finds the version resource of a PE image by reading the DOS header, the NT file header, the
 * optional header's resource data directory and the section table, then walking the resource
 * directory three levels down (type, name, language) to a data entry whose bytes are copied out.
 * PeImage::Open must succeed before ReadRva, FindEntry or ReadVersionResource are used, since they
 * depend on the section table and resource address it fills in. Every file read goes through Read,
 * which checks the range against the file size, and every relative virtual address goes through
 * ReadRva, which requires the whole span to lie in one section's raw data.
 */
#include "platform/posix/pe_version_resource.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace kavelin::platform::posix {
namespace {

constexpr std::uint32_t kRtVersion = 16;
constexpr std::uint32_t kVersionResourceName = 1;  // VS_VERSION_INFO
constexpr std::uint32_t kHighBit = 0x80000000u;
// A VS_VERSIONINFO block measures itself in 16 bits: nothing past that is part of it.
constexpr std::uint32_t kMaxVersionResource = 0xFFFF;
constexpr std::uint16_t kMaxSections = 96;  // the loader's own limit

// Little-endian 16-bit read; callers must keep at + 1 inside bytes, since span indexing does no
// bounds check.
std::uint16_t U16(std::span<const std::byte> bytes, std::size_t at) noexcept {
  return static_cast<std::uint16_t>(std::to_integer<unsigned>(bytes[at]) |
                                    (std::to_integer<unsigned>(bytes[at + 1]) << 8));
}
// Two 16-bit halves, low first: bytes 01 02 03 04 give 0x04030201.
std::uint32_t U32(std::span<const std::byte> bytes, std::size_t at) noexcept {
  return static_cast<std::uint32_t>(U16(bytes, at)) | (static_cast<std::uint32_t>(U16(bytes, at + 2)) << 16);
}

// Only the three section header fields needed to map a relative address to a file offset.
struct Section {
  std::uint32_t VirtualAddress = 0;
  std::uint32_t RawSize = 0;
  std::uint32_t RawOffset = 0;
};

class PeImage {
 public:
  explicit PeImage(File& file) noexcept : file_(file) {}

  // Reads the headers and the section table.
  bool Open() noexcept {
    if (!file_.Size(fileSize_)) return false;
    std::array<std::byte, 64> dos{};
    if (!Read(0, dos) || dos[0] != std::byte{'M'} || dos[1] != std::byte{'Z'}) return false;
    // The 32-bit value at 0x3C gives where the NT headers start; it is widened to 64 bits so Read
    // can reject any value past the file end.
    const std::uint64_t ntHeaders = U32(dos, 0x3C);

    std::array<std::byte, 24> fileHeader{};  // "PE\0\0" and IMAGE_FILE_HEADER
    if (!Read(ntHeaders, fileHeader) || U32(fileHeader, 0) != 0x00004550u) return false;
    const std::uint16_t sectionCount = U16(fileHeader, 6);
    const std::uint16_t optionalSize = U16(fileHeader, 20);
    // With no sections no address can be mapped, and the upper bound limits the table read below
    // to 96 × 40 bytes.
    if (sectionCount == 0 || sectionCount > kMaxSections) return false;

    // The optional header is read at the size the file header claims; a claim past the file end
    // makes Read fail.
    std::vector<std::byte> optional(optionalSize);
    if (!Read(ntHeaders + 24, optional) || optional.size() < 2) return false;
    std::size_t directoryCountAt = 0;
    switch (U16(optional, 0)) {
      case 0x10B: directoryCountAt = 92; break;   // PE32
      case 0x20B: directoryCountAt = 108; break;  // PE32+
      default: return false;
    }
    // Each data directory entry is 8 bytes and follows the 4-byte count; entry 2 is the resource
    // table, so for PE32 it starts at 92 + 4 + 16 = 112.
    const std::size_t resourceDirectoryAt = directoryCountAt + 4 + 2 * std::size_t{8};  // data directory 2
    // The header must hold that whole entry and declare at least three directories, or there is no
    // resource entry to read.
    if (optional.size() < resourceDirectoryAt + 8 || U32(optional, directoryCountAt) < 3) return false;
    resourceRva_ = U32(optional, resourceDirectoryAt);
    if (resourceRva_ == 0) return false;

    std::vector<std::byte> table(static_cast<std::size_t>(sectionCount) * 40);
    // The section table follows the optional header at its declared size, not at a fixed offset.
    if (!Read(ntHeaders + 24 + optionalSize, table)) return false;
    for (std::size_t i = 0; i < sectionCount; ++i) {
      const std::size_t at = i * 40;
      // Offsets 12, 16 and 20 in each 40-byte section header hold VirtualAddress, SizeOfRawData
      // and PointerToRawData.
      sections_.push_back({U32(table, at + 12), U32(table, at + 16), U32(table, at + 20)});
    }
    return true;
  }

  // Reads length bytes at the relative virtual address rva; false unless they
  // lie wholly in the file data of one section.
  bool ReadRva(std::uint64_t rva, std::span<std::byte> buffer) const noexcept {
    for (const Section& section : sections_) {
      const std::uint64_t start = section.VirtualAddress;
      // Only the raw data counts, and the end is computed in 64 bits, so a start plus a 32-bit
      // size cannot wrap.
      const std::uint64_t end = start + section.RawSize;
      // Example: a section at 0x1000 with 0x200 raw bytes at file offset 0x400 maps rva 0x1010 to
      // offset 0x410, while an 8-byte read at 0x11FC fails because it would reach 0x1204.
      if (rva >= start && rva + buffer.size() <= end) return Read(section.RawOffset + (rva - start), buffer);
    }
    return false;
  }

  // The resource directory entry with this id (or the first one when id is
  // empty): its OffsetToData, relative to the resource root.
  std::optional<std::uint32_t> FindEntry(std::uint32_t directory, std::optional<std::uint32_t> id) const {
    std::array<std::byte, 16> header{};
    if (!ReadRva(std::uint64_t{resourceRva_} + directory, header)) return std::nullopt;
    // The counts of named and numbered entries at offsets 12 and 14 are added; the 8-byte entries
    // follow the 16-byte directory header.
    const std::size_t count = std::size_t{U16(header, 12)} + U16(header, 14);
    std::vector<std::byte> entries(count * 8);
    if (count == 0 || !ReadRva(std::uint64_t{resourceRva_} + directory + 16, entries)) return std::nullopt;
    for (std::size_t i = 0; i < count; ++i) {
      const std::uint32_t name = U32(entries, i * 8);
      // A name field with the high bit set is a string name and never matches a numeric id; with
      // no id, the first entry is taken whatever its kind.
      if (!id || ((name & kHighBit) == 0 && name == *id)) return U32(entries, i * 8 + 4);
    }
    return std::nullopt;
  }

  bool ReadVersionResource(std::vector<std::byte>& data) const {
    const auto type = FindEntry(0, kRtVersion);
    // At the type and name levels the high bit of OffsetToData marks a subdirectory and must be
    // set; the language entry must point at a data entry, so its bit must be clear.
    if (!type || (*type & kHighBit) == 0) return false;
    const auto name = FindEntry(*type & ~kHighBit, kVersionResourceName);
    if (!name || (*name & kHighBit) == 0) return false;
    const auto language = FindEntry(*name & ~kHighBit, std::nullopt);
    if (!language || (*language & kHighBit) != 0) return false;

    std::array<std::byte, 16> dataEntry{};  // IMAGE_RESOURCE_DATA_ENTRY
    if (!ReadRva(std::uint64_t{resourceRva_} + *language, dataEntry)) return false;
    // The data entry's address is a relative virtual address of the image, not an offset from the
    // resource root, so it is mapped directly.
    const std::uint32_t dataRva = U32(dataEntry, 0);
    // Example: a declared size of 0x12345 is cut to 0xFFFF bytes.
    const std::uint32_t size = std::min(U32(dataEntry, 4), kMaxVersionResource);
    if (size == 0) return false;
    std::vector<std::byte> bytes(size);
    if (!ReadRva(dataRva, bytes)) return false;
    data = std::move(bytes);
    return true;
  }

 private:
  bool Read(std::uint64_t offset, std::span<std::byte> buffer) const noexcept {
    // The check is written as a subtraction so offset plus size cannot overflow.
    if (offset > fileSize_ || buffer.size() > fileSize_ - offset) return false;
    std::size_t got = 0;
    // A short read counts as a failure.
    return file_.ReadAt(offset, buffer, got) && got == buffer.size();
  }

  File& file_;
  std::uint64_t fileSize_ = 0;
  std::uint32_t resourceRva_ = 0;
  std::vector<Section> sections_;
};

}  // namespace

// Any exception, such as a failed allocation, becomes false; data is assigned only as
// ReadVersionResource's last step, so on failure it stays as it was.
bool ReadPeVersionResource(File& file, std::vector<std::byte>& data) noexcept {
  try {
    PeImage image(file);
    return image.Open() && image.ReadVersionResource(data);
  } catch (...) {
    return false;
  }
}

}  // namespace kavelin::platform::posix
