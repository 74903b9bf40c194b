#pragma once
// Version resources by path for tests that run on the fake platform: every
// file carries one translation (080404B0) and the strings a test puts here.

#include <cstddef>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "platform/file_version.h"

namespace kavelin::test {

class TestVersions final : public platform::FileVersionInfo {
 public:
  bool Load(const std::string& path, std::vector<std::byte>& data) noexcept override {
    const auto bytes = std::as_bytes(std::span(path.data(), path.size()));
    data.assign(bytes.begin(), bytes.end());
    return true;
  }
  bool QueryTranslations(std::span<const std::byte>,
                         std::vector<platform::VersionTranslation>& translations) noexcept override {
    translations = {{0x0804, 0x04B0}};
    return true;
  }
  bool QueryString(std::span<const std::byte> data, const std::string& subBlock, std::string& value) noexcept override {
    const std::string path(reinterpret_cast<const char*>(data.data()), data.size());
    const auto it = Strings.find(path + "|" + subBlock.substr(subBlock.find_last_of('\\') + 1));
    if (it == Strings.end()) return false;
    value = it->second;
    return true;
  }
  std::map<std::string, std::string> Strings;  // "path|CompanyName" -> value
};

}  // namespace kavelin::test
