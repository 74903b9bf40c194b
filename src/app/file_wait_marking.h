#pragma once
// The window thread's files, version strings and settings file, each call marked as a wait
// on a file (FileWaits) while it runs, so that the stall relief can tell a
// window thread held up by a file from one held up by a held program.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/file_version.h"
#include "platform/profile_file.h"
#include "common/file_waits.h"

namespace kavelin::app {

class MarkedFileSystem final : public platform::FileSystem {
 public:
  MarkedFileSystem(platform::FileSystem& files, FileWaits& waits) noexcept : files_(files), waits_(waits) {}

  std::unique_ptr<platform::File> Open(const std::string& path, platform::FileAccess access,
                                       platform::FileCreation creation) noexcept override;
  platform::ProgramFileOpen OpenProgramFile(const std::string& path,
                                            std::unique_ptr<platform::File>& file) noexcept override;
  bool PathExists(const std::string& path) noexcept override;
  bool GetAttributes(const std::string& path, std::uint32_t& attributes) noexcept override;
  bool SetAttributes(const std::string& path, std::uint32_t attributes) noexcept override;
  bool MakeDirectory(const std::string& path) noexcept override;
  bool RemoveEmptyDirectory(const std::string& path) noexcept override;
  bool MoveReplacing(const std::string& from, const std::string& to) noexcept override;

 private:
  platform::FileSystem& files_;
  FileWaits& waits_;
};

class MarkedFileVersions final : public platform::FileVersionInfo {
 public:
  MarkedFileVersions(platform::FileVersionInfo& versions, FileWaits& waits) noexcept
      : versions_(versions), waits_(waits) {}

  bool Load(const std::string& path, std::vector<std::byte>& data) noexcept override;
  bool QueryTranslations(std::span<const std::byte> data,
                         std::vector<platform::VersionTranslation>& translations) noexcept override;
  bool QueryString(std::span<const std::byte> data, const std::string& subBlock, std::string& value) noexcept override;

 private:
  platform::FileVersionInfo& versions_;
  FileWaits& waits_;
};

// Set.ini through the system's profile API, which opens the file each time.
class MarkedProfileFile final : public platform::ProfileFile {
 public:
  MarkedProfileFile(platform::ProfileFile& profile, FileWaits& waits) noexcept : profile_(profile), waits_(waits) {}

  std::int32_t ReadInt(const std::string& section, const std::string& key, std::int32_t defaultValue,
                       const std::string& path) noexcept override;
  bool WriteString(const std::string& section, const std::string& key, const std::string& value,
                   const std::string& path) noexcept override;
  bool ReadString(const std::string& section, const std::string& key, std::string& value,
                  const std::string& path) noexcept override;

 private:
  platform::ProfileFile& profile_;
  FileWaits& waits_;
};

}  // namespace kavelin::app
