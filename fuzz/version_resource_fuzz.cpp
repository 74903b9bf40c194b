// The version resource of any program that starts, hostile ones included:
// the host's PE reader and the version block walker stay inside the file and
// the data (ASan), and the strings kept are at most 255 ANSI bytes. The input
// serves both as a program file and as version data on its own.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "platform/fake/fake_file_system.h"
#include "platform/file_version.h"
#include "ui/ansi_text.h"
#include "facts/file_facts.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kavelin;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  platform::fake::FakeFileSystem files;
  files.PutFile("C:\\p.exe", bytes);
  const auto versions = platform::NewFileVersionInfo(files);

  for (const char* name : {"CompanyName", "FileDescription"}) {
    const std::string value = GetVersionString(files, *versions, "C:\\p.exe", name);
    KAVELIN_FUZZ_CHECK(AnsiLen(value) <= static_cast<std::int32_t>(kVersionStringMaxBytes));
  }

  const auto asData = std::as_bytes(std::span(data, size));
  std::vector<platform::VersionTranslation> translations;
  (void)versions->QueryTranslations(asData, translations);
  std::string value;
  (void)versions->QueryString(asData, "\\StringFileInfo\\080404B0\\CompanyName", value);
  (void)versions->QueryString(asData, "\\", value);
  return 0;
}
