// The review's signer column: asked when a program is remembered, of the
// very file that was hashed, and written to Learned.dat once checked.
#include "app/learned_signers.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/fake/fake_file_system.h"
#include "platform/fake/fake_signatures.h"
#include "support/wake_count.h"

namespace kavelin {
namespace {

using platform::Signature;
using platform::SignatureState;

constexpr const char* kLearnedPath = "C:\\Kavelin\\Learned.dat";
const std::string kMd5A(32, 'A');
const std::string kMd5B(32, 'B');
const std::string kMd5C(32, 'C');

struct LearnedSignersTest : testing::Test {
  platform::fake::FakeFileSystem Files;
  platform::fake::FakeSignatures Signatures;
  test::WakeCount Wakes;
  SignatureChecker Checker{Files, Signatures, [this] { Wakes.Wake(); }};
  LearnedPrograms Learned{Files, kLearnedPath};

  LearnedSignersTest() {
    EXPECT_TRUE(Learned.Load());
    EXPECT_TRUE(Checker.Start());
  }
  // A program learning mode let run and remembered, as the desk does.
  PendingProcess Remembered(const std::string& path, const std::string& md5) {
    PendingProcess process;
    process.ImagePath = path;
    process.ImageHash = md5;
    platform::FileIdentity identity;
    const auto file = Files.Open(path, platform::FileAccess::Read, platform::FileCreation::OpenExisting);
    if (file && file->Identify(identity)) process.ImageIdentity = identity;
    LearnedProgram seen;
    seen.Md5 = md5;
    seen.Path = path;
    seen.LastSeen = {2024, 5, 5, 3, 17, 9, 30, 0};
    EXPECT_TRUE(Learned.Remember(seen));
    return process;
  }
  void AwaitWakes(int wakes) { EXPECT_TRUE(Wakes.AwaitAtLeast(wakes)); }
  std::string SignerOf(const std::string& md5) {
    LearnedPrograms reread(Files, kLearnedPath);
    EXPECT_TRUE(reread.Load());
    for (const LearnedProgram& program : reread.Programs()) {
      if (program.Md5 == md5) return program.Signer;
    }
    return "(not remembered)";
  }
};

TEST_F(LearnedSignersTest, EachRememberedFileGetsItsOwnSignerWrittenOnceChecked) {
  Files.PutFile("C:\\a.exe", "a");
  Files.PutFile("C:\\b.exe", "b");
  Files.PutFile("C:\\c.exe", "c");
  Signatures.Files["C:\\a.exe"] = {SignatureState::Valid, "A\r\nLtd", false, 0, ""};
  Signatures.Files["C:\\b.exe"] = {SignatureState::NotSigned, "", false, 0, ""};
  Signatures.Files["C:\\c.exe"] = {SignatureState::Altered, "C Ltd", false, 0, ""};
  LearnedSigners signers(Checker, Learned);
  signers.Ask(Remembered("C:\\a.exe", kMd5A));
  signers.Ask(Remembered("C:\\b.exe", kMd5B));
  signers.Ask(Remembered("C:\\c.exe", kMd5C));
  AwaitWakes(3);
  signers.TakeAnswers();
  EXPECT_EQ(SignerOf(kMd5A), "A  Ltd");  // one line, whatever the certificate says
  EXPECT_EQ(SignerOf(kMd5B), "未签名");
  EXPECT_EQ(SignerOf(kMd5C), "签名无效");
  // Known now: not asked again at the next run.
  signers.Ask(Remembered("C:\\a.exe", kMd5A));
  EXPECT_EQ(Signatures.Asked.size(), 3U);
}

// A file replaced after it was hashed is not the one remembered: whoever
// signed the new one is not shown beside the old one's hashes.
TEST_F(LearnedSignersTest, AFileReplacedSinceItWasHashedGivesNoSigner) {
  Files.PutFile("C:\\a.exe", "the program that ran");
  Signatures.Files["C:\\a.exe"] = {SignatureState::Valid, "Trusted Ltd", false, 0, ""};
  LearnedSigners signers(Checker, Learned);
  const PendingProcess process = Remembered("C:\\a.exe", kMd5A);
  Files.PutFile("C:\\a.exe", "a signed program put in its place");
  signers.Ask(process);
  AwaitWakes(1);
  signers.TakeAnswers();
  EXPECT_EQ(SignerOf(kMd5A), "");
}

}  // namespace
}  // namespace kavelin
