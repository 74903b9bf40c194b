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
