// The host reads version data out of PE files itself, so it must stay inside
// the file and the data whatever the file says. Every single damaged byte and
// every cut-short copy of real fixtures goes through the whole chain here;
// AddressSanitizer (host-asan) turns any read out of bounds into a failure.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "platform/fake/fake_file_system.h"
#include "platform/file_version.h"
#include "facts/file_facts.h"

namespace kavelin {
namespace {

std::string Fixture(const std::string& name) {
  std::ifstream in(std::string(KAVELIN_VERSION_FIXTURES) + "/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string CompanyName(platform::fake::FakeFileSystem& files, platform::FileVersionInfo& versions) {
  return GetVersionString(files, versions, "C:\\p.exe", "CompanyName");
}

TEST(PeVersionResourceTest, DamagedAndTruncatedFilesNeverReadOutOfBounds) {
  for (const char* name : {"chinese_080404b0.exe", "utf8_0409fde9.exe"}) {
    const std::string original = Fixture(name);
    ASSERT_GT(original.size(), 1024u) << name;
    platform::fake::FakeFileSystem files;
    const auto versions = platform::NewFileVersionInfo(files);

    files.PutFile("C:\\p.exe", original);
    ASSERT_NE(CompanyName(files, *versions), "") << name;

    for (std::size_t length = 1; length < original.size(); ++length) {
      files.PutFile("C:\\p.exe", original.substr(0, length));
      (void)CompanyName(files, *versions);
    }
    for (std::size_t at = 0; at < original.size(); ++at) {
      for (const char damage : {'\x00', '\xFF'}) {
        std::string damaged = original;
        damaged[at] = damage;
        files.PutFile("C:\\p.exe", damaged);
        (void)CompanyName(files, *versions);
      }
    }
  }
}

}  // namespace
}  // namespace kavelin
