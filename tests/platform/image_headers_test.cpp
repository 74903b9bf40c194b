// The headers of an image in a process's memory against a program file's:
// equal but for what the loader rewrites, or not.
#include "platform/image_headers.h"

#include <gtest/gtest.h>

#include <vector>

namespace kavelin::platform {
namespace {

constexpr std::size_t kPe = 0x80;
constexpr std::size_t kOptional = kPe + 24;
constexpr std::size_t kSizeOfHeaders = 0x400;

// A file's first page: an MS-DOS stub pointing at a PE header of the given
// magic (0x10B PE32, 0x20B PE32+) whose headers take kSizeOfHeaders bytes,
// then section bytes.
std::vector<std::byte> FilePage(std::uint16_t magic) {
  std::vector<std::byte> page(kImageHeaderPage);
  for (std::size_t i = 0; i < page.size(); ++i) page[i] = std::byte(i * 7 + 3);
  const auto put = [&](std::size_t at, std::uint64_t value, std::size_t width) {
    for (std::size_t i = 0; i < width; ++i) page[at + i] = std::byte(value >> (8 * i));
  };
  put(0, 0x5A4D, 2);
  put(0x3C, kPe, 4);
  put(kPe, 0x00004550, 4);
  put(kOptional, magic, 2);
  put(kOptional + 60, kSizeOfHeaders, 4);
  return page;
}

TEST(ImageHeadersTest, EqualButForTheImageBaseTheLoaderRewrites) {
  const struct Case {
    const char* What;
    std::uint16_t Magic;
    std::size_t ChangedAt;  // the byte of the memory's copy that differs; 0: none
    bool Same;
  } cases[] = {
      {"PE32, as mapped", 0x10B, 0, true},
      {"PE32, relocated: ImageBase's low byte", 0x10B, kOptional + 28, true},
      {"PE32, relocated: ImageBase's high byte", 0x10B, kOptional + 31, true},
      {"PE32+, relocated: ImageBase's high byte", 0x20B, kOptional + 31, true},
      {"PE32: the byte after ImageBase (SectionAlignment)", 0x10B, kOptional + 32, false},
      {"PE32+: the byte after ImageBase (SectionAlignment)", 0x20B, kOptional + 32, false},
      {"the link time in the file header", 0x10B, kPe + 8, false},
      {"the entry point", 0x20B, kOptional + 16, false},
      {"the section table's last header byte", 0x10B, kSizeOfHeaders - 1, false},
      {"the stub", 0x10B, 0x50, false},
      {"past the headers: section bytes, not mapped there", 0x10B, kSizeOfHeaders, true},
  };
  for (const Case& c : cases) {
    const std::vector<std::byte> file = FilePage(c.Magic);
    std::vector<std::byte> memory = file;
    if (c.ChangedAt != 0) memory[c.ChangedAt] ^= std::byte{0x5A};
    EXPECT_EQ(SameImageHeaders(memory, file), c.Same) << c.What;
  }
}

TEST(ImageHeadersTest, AnythingButAWholePeHeaderIsNeverTheSame) {
  const std::vector<std::byte> file = FilePage(0x10B);
  EXPECT_FALSE(SameImageHeaders(std::span(file).first(kSizeOfHeaders - 1), file));  // memory cut short
  EXPECT_FALSE(SameImageHeaders(file, std::span(file).first(kSizeOfHeaders - 1)));  // file cut short
  std::vector<std::byte> notPe = file;
  notPe[kPe] = std::byte{'X'};
  EXPECT_FALSE(SameImageHeaders(notPe, notPe));
  std::vector<std::byte> badMagic = file;
  badMagic[kOptional] = std::byte{0x07};
  EXPECT_FALSE(SameImageHeaders(badMagic, badMagic));
  std::vector<std::byte> farHeader = file;
  farHeader[0x3C + 2] = std::byte{0x01};  // e_lfanew past the first page
  EXPECT_FALSE(SameImageHeaders(farHeader, farHeader));
}

}  // namespace
}  // namespace kavelin::platform
