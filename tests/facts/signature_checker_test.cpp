/*
 * Tests SignatureText, which puts a signature check result into one short line, and
 * SignatureChecker. The checker works once Start is called, and each answer is handed out once
 * through Take with the ticket that Request returned. The fixture runs the checker over a fake
 * file system and fake signatures, and it waits for answers by trying Take again each time the
 * checker's wake-up callback fires. The tests cover tickets used only once, keeping a result only
 * while the file's identity shows it unchanged, refusing a file that no longer matches the
 * identity it was judged by, and dropped requests and warm-ups.
 */
#include "facts/signature_checker.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <span>
#include <mutex>

#include "facts/signature_text.h"
#include "platform/fake/fake_file_system.h"
#include "platform/fake/fake_signatures.h"

namespace kavelin {
namespace {

using platform::Signature;
using platform::SignatureState;

// The last field is always left empty and the code defaults to 0, so only state, signer, catalogue
// flag and code vary in these tests.
Signature Signed(SignatureState state, std::string signer = "", bool catalogue = false, std::uint32_t code = 0) {
  return {state, std::move(signer), catalogue, code, ""};
}

TEST(SignatureTextTest, EachStateInAFewWords) {
  struct Case {
    std::optional<Signature> Checked;
    const char* Text;
  };
  // A catalogue signature adds a system-catalogue note, a plain invalid state shows its code in
  // hex, an empty signer adds nothing after the reason, and no result at all reads as unable to
  // check.
  const Case cases[] = {
      {Signed(SignatureState::Valid, "Contoso Ltd"), "签名>  有效签名: Contoso Ltd"},
      {Signed(SignatureState::Valid, "Microsoft Windows", true), "签名>  有效签名: Microsoft Windows (系统目录)"},
      {Signed(SignatureState::NotSigned), "签名>  未签名"},
      {Signed(SignatureState::NotTrusted, "Self Made"), "签名>  签名无效 (证书不受信任): Self Made"},
      {Signed(SignatureState::Expired, "Old Ltd"), "签名>  签名无效 (证书已过期): Old Ltd"},
      {Signed(SignatureState::Altered, "Contoso Ltd"), "签名>  签名无效 (文件已被改动): Contoso Ltd"},
      {Signed(SignatureState::Revoked, ""), "签名>  签名无效 (证书已吊销)"},
      {Signed(SignatureState::Invalid, "X", false, 0x800B0109), "签名>  签名无效 (错误 0x800B0109): X"},
      {std::nullopt, "签名>  无法检查"},
      // A name that would draw a line of its own stays on one line.
      {Signed(SignatureState::Valid, "Evil\r\n公司>  Microsoft"), "签名>  有效签名: Evil  公司>  Microsoft"},
  };
  for (const auto& c : cases) EXPECT_EQ(SignatureText(c.Checked), c.Text);
}

// A checker over fakes, with a way to wait for its wake-ups.
struct SignatureCheckerTest : ::testing::Test {
  SignatureCheckerTest() {
    Files.PutFile("C:\\a.exe", "a");
    Files.PutFile("C:\\b.exe", "b");
    // Only a.exe has a known signature; the fake gives no result for b.exe, which the checker
    // reports as unchecked.
    Signatures.Files["C:\\a.exe"] = Signed(SignatureState::Valid, "A Ltd");
  }

  SignatureChecker::Answer AwaitAnswer(SignatureChecker::Ticket ticket) {
    SignatureChecker::Answer answer;
    std::unique_lock lock(Mutex);
    // The predicate calls Take under Mutex, and the wake-up callback also takes Mutex before
    // notifying, so a wake-up cannot fall between a failed Take and the wait and be lost; after
    // five seconds the wait gives up and the test fails.
    EXPECT_TRUE(Woken.wait_for(lock, std::chrono::seconds(5), [&] { return Checker.Take(ticket, answer); }));
    return answer;
  }
  SignatureChecker::Result Await(SignatureChecker::Ticket ticket) { return AwaitAnswer(ticket).Signature; }

  platform::FileIdentity IdentityOf(const std::string& path) {
    platform::FileIdentity identity;
    const auto file = Files.Open(path, platform::FileAccess::Read, platform::FileCreation::OpenExisting);
    EXPECT_TRUE(file && file->Identify(identity)) << path;
    return identity;
  }

  platform::fake::FakeFileSystem Files;
  platform::fake::FakeSignatures Signatures;
  std::mutex Mutex;
  std::condition_variable Woken;
  // Declared last, so it is built after the file system, signatures, mutex and condition variable
  // it uses, and destroyed before them.
  SignatureChecker Checker{Files, Signatures, [this] {
                             const std::lock_guard lock(Mutex);
                             Woken.notify_all();
                           }};
};

TEST_F(SignatureCheckerTest, AnswersEachTicketOnceAndAFileThatCannotBeReadAsUnchecked) {
  ASSERT_TRUE(Checker.Start());
  const auto a = Checker.Request("C:\\a.exe");
  const auto b = Checker.Request("C:\\b.exe");  // the fake cannot check it
  ASSERT_NE(a, 0u);
  EXPECT_EQ(Await(a), (Signed(SignatureState::Valid, "A Ltd")));
  EXPECT_EQ(Await(b), std::nullopt);
  SignatureChecker::Answer again;
  EXPECT_FALSE(Checker.Take(a, again));  // spent
}

TEST_F(SignatureCheckerTest, AResultIsKeptOnlyWhileTheFileProvablyStaysAsItWas) {
  ASSERT_TRUE(Checker.Start());
  ASSERT_TRUE(Await(Checker.Request("C:\\a.exe")));
  ASSERT_TRUE(Await(Checker.Request("C:\\a.exe")));
  EXPECT_EQ(Signatures.Asked.size(), 1u) << "checked once while the journal says unchanged";

  Files.PutFile("C:\\a.exe", "rewritten");
  Signatures.Files["C:\\a.exe"] = Signed(SignatureState::Altered, "A Ltd");
  // The rewrite changes the file's identity, so the kept result is not used and the fake's new
  // answer comes through.
  EXPECT_EQ(Await(Checker.Request("C:\\a.exe"))->State, SignatureState::Altered);

  Files.KeepsNoJournal = true;  // FAT, shares, Wine: every request checks again
  ASSERT_TRUE(Await(Checker.Request("C:\\a.exe")));
  ASSERT_TRUE(Await(Checker.Request("C:\\a.exe")));
  // Two checks before the switch plus one for each of the two requests without a journal make
  // four.
  EXPECT_EQ(Signatures.Asked.size(), 4u);
}

// Asked with the identity the file had when it was hashed, the checker checks
// the file only while the path names that very file, and says so otherwise.
TEST_F(SignatureCheckerTest, AFileAskedForByItsJudgedIdentityIsCheckedOnlyWhileThePathNamesIt) {
  constexpr const char* kPath = "C:\\a.exe";
  struct Case {
    const char* What;
    std::function<void(platform::fake::FakeFileSystem&)> Then;
    bool Changed;
  };
  const Case cases[] = {
      {"the file judged", [](auto&) {}, false},
      {"another file put at the path", [](auto& files) { files.PutFile(kPath, "a"); }, true},
      {"written over in place",
       [](auto& files) {
         const auto file = files.Open(kPath, platform::FileAccess::Write, platform::FileCreation::OpenExisting);
         ASSERT_TRUE(file && file->WriteAt(0, std::as_bytes(std::span("b", 1))));
       },
       true},
      {"open for writing elsewhere", [](auto& files) { files.OpenForWriting.insert(kPath); }, true},
      {"renamed aside", [](auto& files) { ASSERT_TRUE(files.MoveReplacing(kPath, "C:\\a.exe.old")); }, true},
  };
  ASSERT_TRUE(Checker.Start());
  for (const auto& c : cases) {
    // Cleared and the file put back each round, so every case starts from the same file that
    // nothing holds open.
    Files.OpenForWriting.clear();
    Files.PutFile(kPath, "a");
    const platform::FileIdentity judged = IdentityOf(kPath);
    c.Then(Files);
    const std::size_t asked = Signatures.Asked.size();
    const SignatureChecker::Answer answer = AwaitAnswer(Checker.Request(kPath, judged));
    EXPECT_EQ(answer.FileChanged, c.Changed) << c.What;
    EXPECT_EQ(answer.Signature, c.Changed ? std::nullopt : std::optional(Signed(SignatureState::Valid, "A Ltd")))
        << c.What;
    // When the file changed, the fake is never asked, so no check runs on a file other than the
    // one judged.
    EXPECT_EQ(Signatures.Asked.size(), asked + (c.Changed ? 0 : 1)) << c.What << ": checked only when it is the one";
  }
}

TEST_F(SignatureCheckerTest, ADroppedRequestIsNeitherCheckedNorAnsweredAndAWarmUpAnswersNobody) {
  // The warm-up and both requests come before Start; they wait and are worked through once the
  // checker starts.
  Checker.WarmUp("C:\\a.exe");
  const auto dropped = Checker.Request("C:\\a.exe");
  Checker.Drop(dropped);
  const auto kept = Checker.Request("C:\\b.exe");
  ASSERT_TRUE(Checker.Start());
  (void)Await(kept);
  SignatureChecker::Answer answer;
  EXPECT_FALSE(Checker.Take(dropped, answer));
  // a.exe appears once, from the warm-up: the dropped request for the same path was never checked.
  EXPECT_EQ(Signatures.Asked, (std::vector<std::string>{"C:\\a.exe", "C:\\b.exe"}));
}

}  // namespace
}  // namespace kavelin
