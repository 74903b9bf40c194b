#pragma once
// The profile API of Windows, rebuilt over the file system for the host: the
// same file format (ANSI code page, CR LF line ends), the same matching (first
// section and first key of that name, without regard to case) and the same
// reading of integers as GetPrivateProfileInt. A write changes or inserts one
// line and leaves every other line as it stands.

#include "platform/file_system.h"
#include "platform/profile_file.h"

namespace kavelin::platform::posix {

class IniProfileFile final : public ProfileFile {
 public:
  explicit IniProfileFile(FileSystem& files) noexcept : files_(files) {}

  std::int32_t ReadInt(const std::string& section, const std::string& key, std::int32_t defaultValue,
                       const std::string& path) noexcept override;
  bool WriteString(const std::string& section, const std::string& key, const std::string& value,
                   const std::string& path) noexcept override;
  bool ReadString(const std::string& section, const std::string& key, std::string& value,
                  const std::string& path) noexcept override;

 private:
  FileSystem& files_;
};

}  // namespace kavelin::platform::posix
