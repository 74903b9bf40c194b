// Learned.dat as anyone may leave it: reading takes only whole lines of the
// eight fields, each program read once (by MD5 and path), what is read is
// written back to be read the same, and a run remembered after a load is
// counted on its program and read back after the write.
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/local_time_text.h"
#include "fuzz_check.h"
#include "platform/fake/fake_file_system.h"
#include "rules/learned_programs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kavelin;
  constexpr const char* kFile = "C:\\Kavelin\\Learned.dat";
  const std::string file(reinterpret_cast<const char*>(data), size);
  const std::vector<LearnedProgram> read = ParseLearnedPrograms(file);
  for (std::size_t i = 0; i < read.size(); ++i) {
    KAVELIN_FUZZ_CHECK(read[i].Md5.size() == 32 && (read[i].Sha256.empty() || read[i].Sha256.size() == 64));
    KAVELIN_FUZZ_CHECK(!read[i].Path.empty());
    KAVELIN_FUZZ_CHECK(ParseLocalTime(FormatLocalTime(read[i].LastSeen)).has_value());
    for (std::size_t j = i + 1; j < read.size(); ++j) KAVELIN_FUZZ_CHECK(!SameLearnedProgram(read[i], read[j]));
  }
  KAVELIN_FUZZ_CHECK(ParseLearnedPrograms(FormatLearnedPrograms(read)) == read);

  platform::fake::FakeFileSystem files;
  files.PutFile(kFile, file);
  LearnedPrograms learned(files, kFile);
  KAVELIN_FUZZ_CHECK(learned.Load());
  KAVELIN_FUZZ_CHECK(learned.Programs() == read);
  LearnedProgram seen;
  seen.Md5 = std::string(32, 'A');
  seen.Path = "C:\\Tools\\App.exe";
  seen.LastSeen = *ParseLocalTime("2026-12-14 18:30:00");
  std::uint32_t before = 0;
  for (const LearnedProgram& p : read) {
    if (SameLearnedProgram(p, seen)) before = p.Count;
  }
  KAVELIN_FUZZ_CHECK(learned.Remember(seen));
  const std::vector<LearnedProgram> written = ParseLearnedPrograms(files.Contents(kFile));
  KAVELIN_FUZZ_CHECK(written == learned.Programs());
  bool found = false;
  for (const LearnedProgram& p : written) {
    if (!SameLearnedProgram(p, seen)) continue;
    found = true;
    KAVELIN_FUZZ_CHECK(p.Count == (before == UINT32_MAX ? before : before + 1));
  }
  KAVELIN_FUZZ_CHECK(found);
  return 0;
}
