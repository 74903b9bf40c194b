#pragma once
// The version data of program files, kept while each file stays as it was.
// Every presented process shows the strings of its program and its parent,
// and the parent is nearly always the same shell; reading a version resource
// maps the file, which costs milliseconds each time. Files without version
// data are remembered as such too. Queries pass through to the platform.
// The strings are only shown, never trusted: data is kept by a file's size,
// times and ID also on a volume that keeps no change journal.

#include <cstddef>
#include <optional>
#include <vector>

#include "platform/file_system.h"
#include "platform/file_version.h"
#include "facts/file_identity_cache.h"

namespace kavelin {

class CachedFileVersions final : public platform::FileVersionInfo {
 public:
  static constexpr std::size_t kDefaultCapacity = 1024;
  // 8 MiB: version data is a few kilobytes as a rule, but a file may carry
  // any amount.
  static constexpr std::size_t kDefaultCapacityBytes = std::size_t{8} << 20;

  // Both outlive this object.
  CachedFileVersions(platform::FileSystem& files, platform::FileVersionInfo& versions,
                     std::size_t capacity = kDefaultCapacity,
                     std::size_t capacityBytes = kDefaultCapacityBytes) noexcept
      : files_(files), versions_(versions), loaded_(capacity, capacityBytes, decltype(loaded_)::Identity::Any) {}

  bool Load(const std::string& path, std::vector<std::byte>& data) noexcept override;
  bool QueryTranslations(std::span<const std::byte> data,
                         std::vector<platform::VersionTranslation>& translations) noexcept override {
    return versions_.QueryTranslations(data, translations);
  }
  bool QueryString(std::span<const std::byte> data, const std::string& subBlock, std::string& value) noexcept override {
    return versions_.QueryString(data, subBlock, value);
  }

  [[nodiscard]] std::size_t Loads() const noexcept { return loads_; }

 private:
  platform::FileSystem& files_;
  platform::FileVersionInfo& versions_;
  // nullopt: the file has no version data.
  FileIdentityCache<std::optional<std::vector<std::byte>>> loaded_;
  std::size_t loads_ = 0;
};

}  // namespace kavelin
