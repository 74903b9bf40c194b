#pragma once
// A program file's version resource, as the Windows version API presents it:
// load the version data of a file once, then query values in it by sub-block
// path ("\\VarFileInfo\\Translation", "\\StringFileInfo\\080404B0\\CompanyName").
// Which translation to ask for and how long a value may be are the caller's
// rules, not the platform's.
//
// Windows: GetFileVersionInfoW / VerQueryValueW. Host: the PE file's RT_VERSION
// resource, read through the given file system and walked block by block.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace kavelin::platform {

// One entry of "\VarFileInfo\Translation".
struct VersionTranslation {
  std::uint16_t Language = 0;
  std::uint16_t CodePage = 0;
};

// The entries of a "\VarFileInfo\Translation" value: little-endian pairs of
// 16-bit words, the language first. A part entry at the end is left out.
[[nodiscard]] inline std::vector<VersionTranslation> DecodeVersionTranslations(std::span<const std::byte> value) {
  std::vector<VersionTranslation> entries(value.size() / 4);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const auto at = [&](std::size_t k) { return std::to_integer<unsigned>(value[i * 4 + k]); };
    entries[i].Language = static_cast<std::uint16_t>(at(0) | (at(1) << 8));
    entries[i].CodePage = static_cast<std::uint16_t>(at(2) | (at(3) << 8));
  }
  return entries;
}

class FileVersionInfo {
 public:
  virtual ~FileVersionInfo() = default;
  // The version data of the file; false when it has none. data is untouched on failure.
  [[nodiscard]] virtual bool Load(const std::string& path, std::vector<std::byte>& data) noexcept = 0;
  // The entries of "\VarFileInfo\Translation", in order. Untouched on failure.
  [[nodiscard]] virtual bool QueryTranslations(std::span<const std::byte> data,
                                               std::vector<VersionTranslation>& translations) noexcept = 0;
  // The text value at subBlock as UTF-8, up to its first NUL and never past
  // the end of the data. value is untouched on failure.
  [[nodiscard]] virtual bool QueryString(std::span<const std::byte> data, const std::string& subBlock,
                                         std::string& value) noexcept = 0;
};

// The platform's implementation. The Windows one reads the disk itself; the
// host one reads through files.
[[nodiscard]] std::unique_ptr<FileVersionInfo> NewFileVersionInfo(FileSystem& files);

}  // namespace kavelin::platform
