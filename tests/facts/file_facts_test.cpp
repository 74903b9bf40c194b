/*
 * Tests the helpers that hash bytes and files and read version strings from programs. MD5 and
 * SHA-256 are checked against fixed input/digest tables; file hashing then runs through the file
 * system of a ScratchFiles folder, which, when backed by a fake, also counts reads and injects
 * failures. Version tests copy fixture programs into that folder and read named strings through a
 * FileVersionInfo built on the same file system. Empty, missing, directory and unreadable inputs
 * are all expected to give empty text or empty hashes rather than errors.
 */
#include "facts/file_facts.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "support/colliding_pair.h"
#include "support/scratch_files.h"

namespace kavelin {
namespace {

// Views the text's own bytes without copying, so the string behind the view must outlive the span.
std::span<const std::byte> BytesOf(std::string_view text) { return std::as_bytes(std::span(text.data(), text.size())); }

TEST(Md5Test, Rfc1321Vectors) {
  // The same table runs against OpenSSL on the host and the CryptoAPI under Windows.
  struct Case {
    std::string_view Input, Hex;
  } cases[] = {
      {"", "D41D8CD98F00B204E9800998ECF8427E"},
      {"a", "0CC175B9C0F1B6A831C399E269772661"},
      {"abc", "900150983CD24FB0D6963F7D28E17F72"},
      {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
      {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "D174AB98D277D9F5A5611C2C9F419D9F"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57EDF4A22BE3C955AC49DA2E2107B67A"},
  };
  // Expected digests are upper-case hex, matching BytesToHex below; the input is streamed on
  // failure to name the case.
  for (const auto& c : cases) EXPECT_EQ(Md5Hex(BytesOf(c.Input)), c.Hex) << c.Input;
}

TEST(Sha256Test, Fips180Vectors) {
  // Against OpenSSL on the host and the CryptoAPI under Windows, as MD5.
  struct Case {
    std::string_view Input, Hex;
  } cases[] = {
      {"", "E3B0C44298FC1C149AFBF4C8996FB92427AE41E4649B934CA495991B7852B855"},
      {"abc", "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248D6A61D20638B8E5C026930C3E6039A33CE45964FF2167F6ECEDD419DB06C1"},
  };
  for (const auto& c : cases) EXPECT_EQ(Sha256Hex(BytesOf(c.Input)), c.Hex) << c.Input;
}

TEST(FileHashesTest, TwinsMadeToShareAnMd5DifferInTheirSha256) {
  test::ScratchFiles scratch;
  scratch.Write("a.exe", test::kTwinA);
  scratch.Write("b.exe", test::kTwinB);
  // Both files are expected to share kTwinsMd5 while their SHA-256 values differ, so only the
  // second hash tells them apart.
  const FileHashes a = GetFileHashes(scratch.Files(), scratch.PathOf("a.exe"));
  const FileHashes b = GetFileHashes(scratch.Files(), scratch.PathOf("b.exe"));
  EXPECT_EQ(a, (FileHashes{test::kTwinsMd5, test::kTwinASha256}));
  EXPECT_EQ(b, (FileHashes{test::kTwinsMd5, test::kTwinBSha256}));
}

TEST(Md5Test, BytesToHexIsUpperCaseAndZeroPadded) {
  const std::byte bytes[] = {std::byte{0x00}, std::byte{0x0F}, std::byte{0xA0}, std::byte{0xFF}};
  EXPECT_EQ(BytesToHex(bytes), "000FA0FF");
  // An empty span gives the empty string, not an error.
  EXPECT_EQ(BytesToHex({}), "");
}

TEST(FileMd5Test, FilesWithoutAHashGiveTheEmptyText) {
  test::ScratchFiles scratch;
  scratch.Write("abc.txt", "abc");
  scratch.Write("empty.txt", "");
  ASSERT_TRUE(scratch.Files().MakeDirectory(scratch.PathOf("folder")));
  struct Case {
    std::string_view Name, Hash;
  } cases[] = {
      {"abc.txt", "900150983CD24FB0D6963F7D28E17F72"},
      {"empty.txt", ""},  // an empty file has no hash, not the MD5 of no bytes
      {"folder", ""},
      {"missing.txt", ""},
  };
  // Each case that is empty, a directory or absent must come back as "", so callers cannot tell
  // these apart by the hash alone.
  for (const auto& c : cases) EXPECT_EQ(GetFileMd5(scratch.Files(), scratch.PathOf(c.Name)), c.Hash) << c.Name;
}

TEST(FileMd5Test, FileOfSeveralBlocksHashesAsAWhole) {
  test::ScratchFiles scratch;
  std::string contents(1'000'003, '\0');  // several read blocks and a short last one
  // Fills the buffer with a varying pattern; for i = 1 the value is 7919 >> 5 = 247 before the
  // cast to char.
  for (std::size_t i = 0; i < contents.size(); ++i) contents[i] = static_cast<char>((i * 7919) >> 5);
  scratch.Write("big.bin", contents);

  EXPECT_EQ(GetFileHashes(scratch.Files(), scratch.PathOf("big.bin")),
            (FileHashes{Md5Hex(BytesOf(contents)), Sha256Hex(BytesOf(contents))}));
  // Read counting and failure injection need the fake file system; on real files only the digest
  // comparison above runs.
  if (auto* fake = scratch.Fake()) {
    std::size_t readsBefore = fake->ReadCalls;
    (void)GetFileMd5(*fake, scratch.PathOf("big.bin"));
    const std::size_t reads = fake->ReadCalls - readsBefore;
    EXPECT_GT(reads, 1u) << "the file must not be read into one buffer of its length";
    readsBefore = fake->ReadCalls;
    (void)GetFileHashes(*fake, scratch.PathOf("big.bin"));
    // GetFileHashes must read the file as many times as GetFileMd5 alone, so both digests are fed
    // from one pass.
    EXPECT_EQ(fake->ReadCalls - readsBefore, reads) << "both hashes come of one read";

    // Every read now fails, so both hashes fall back to a default FileHashes.
    fake->FailWhen = [](platform::fake::FileOperation op, const std::string&) {
      return op == platform::fake::FileOperation::Read;
    };
    EXPECT_EQ(GetFileHashes(*fake, scratch.PathOf("big.bin")), FileHashes());
  }
}

class VersionStringTest : public ::testing::Test {
 protected:
  // Copies a fixture program into the scratch folder; returns its path there.
  std::string Install(const std::string& name) {
    std::ifstream in(std::string(KAVELIN_VERSION_FIXTURES) + "/" + name, std::ios::binary);
    // EXPECT rather than ASSERT: a missing fixture is reported, then written as an empty file and
    // the lookup continues.
    EXPECT_TRUE(in) << name;
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    scratch_.Write(name, bytes);
    return scratch_.PathOf(name);
  }
  std::string Get(const std::string& path, const std::string& name) {
    return GetVersionString(scratch_.Files(), *versions_, path, name);
  }

  test::ScratchFiles scratch_;
  // Declared after scratch_ so scratch_ is constructed first and its file system exists when
  // versions_ is built on it.
  std::unique_ptr<platform::FileVersionInfo> versions_ = platform::NewFileVersionInfo(scratch_.Files());
};

TEST_F(VersionStringTest, NamedStringOfTheFirstTranslation) {
  struct Case {
    std::string File, Name, Value;
  } cases[] = {
      {"chinese_080404b0.exe", "CompanyName", "测试公司"},
      {"chinese_080404b0.exe", "FileDescription", ""},  // not in its string table
      {"western_040904e4.exe", "CompanyName", "Code page 1252"},
      {"neutral_04090000.exe", "CompanyName", "Code page 0"},  // key 04090000: code page padded to four digits
      {"utf8_0409fde9.exe", "CompanyName", "Code page 65001"},
      {"second_translation_only.exe", "CompanyName", ""},  // no other translation is tried
      {"no_version.exe", "CompanyName", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Get(Install(c.File), c.Name), c.Value) << c.File << " " << c.Name;
}

TEST_F(VersionStringTest, LongValuesAreCutTo255AnsiBytesWithoutSplittingACharacter) {
  const std::string path = Install("long_values.exe");
  // The byte limit is 255, so single-byte text is cut at exactly 255 characters.
  EXPECT_EQ(Get(path, "CompanyName"), std::string(255, 'x'));
  // 150 characters of two bytes: the 128th would be split by the cut, so 127 stay.
  std::string expected;
  // 127 characters of two bytes make 254 bytes; a 128th would need bytes 255 and 256, past the
  // limit.
  for (int i = 0; i < 127; ++i) expected += "汉";
  EXPECT_EQ(Get(path, "FileDescription"), expected);
}

TEST_F(VersionStringTest, NoProgramFileGivesTheEmptyText) {
  // Starts with "MZ" yet holds no program structure, so the version reader must reject it rather
  // than read past its end.
  scratch_.Write("notes.txt", "MZ but nothing more");
  ASSERT_TRUE(scratch_.Files().MakeDirectory(scratch_.PathOf("folder.exe")));
  for (const char* name : {"missing.exe", "folder.exe", "notes.txt"}) {
    EXPECT_EQ(Get(scratch_.PathOf(name), "CompanyName"), "") << name;
  }
}

}  // namespace
}  // namespace kavelin
