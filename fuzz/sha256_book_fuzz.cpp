// Sha256.dat as anyone may leave it: reading takes only whole lines of an
// MD5 and a SHA-256 in hexadecimal, each of them as it stands in the file,
// what is read is written back to be read the same, a kept SHA-256 admits
// only itself for its MD5, and what is learned or put is read back after a write.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "platform/fake/fake_file_system.h"
#include "rules/sha256_book.h"

namespace {

bool IsUpperHex(const std::string& text, std::size_t length) {
  if (text.size() != length) return false;
  for (const char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
  }
  return true;
}

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kavelin;
  constexpr const char* kBook = "C:\\Kavelin\\Sha256.dat";
  const std::string file(reinterpret_cast<const char*>(data), size);
  const Sha256s read = ParseSha256s(file);
  for (const auto& [md5, sha256] : read) {
    KAVELIN_FUZZ_CHECK(IsUpperHex(md5, 32) && IsUpperHex(sha256, 64));
    KAVELIN_FUZZ_CHECK(Upper(file).find(md5 + "\t" + sha256 + "\r\n") != std::string::npos);
  }
  KAVELIN_FUZZ_CHECK(ParseSha256s(FormatSha256s(read)) == read);

  platform::fake::FakeFileSystem files;
  files.PutFile(kBook, file);
  Sha256Book book(files, kBook);
  KAVELIN_FUZZ_CHECK(book.Load());
  for (const auto& [md5, sha256] : read) {
    KAVELIN_FUZZ_CHECK(book.Admit({md5, sha256}));
    KAVELIN_FUZZ_CHECK(!book.Admit({md5, std::string(64, sha256[0] == '0' ? '1' : '0')}));
  }
  // A file of its own learned and one put: both stand after the write.
  const FileHashes learned{std::string(32, 'A'), std::string(64, 'B')};
  const bool known = read.count(learned.Md5) != 0;
  KAVELIN_FUZZ_CHECK(book.Admit(learned) == (!known || read.at(learned.Md5) == learned.Sha256));
  const FileHashes put{std::string(32, 'C'), std::string(64, 'D')};
  KAVELIN_FUZZ_CHECK(book.Put(put));
  const Sha256s written = ParseSha256s(files.Contents(kBook));
  KAVELIN_FUZZ_CHECK(written.at(put.Md5) == put.Sha256);
  KAVELIN_FUZZ_CHECK(written.at(learned.Md5) == (known ? read.at(learned.Md5) : learned.Sha256));
  KAVELIN_FUZZ_CHECK(written.size() >= read.size());
  return 0;
}
