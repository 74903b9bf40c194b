#include "facts/signature_checker.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "facts/signature_text.h"
#include "platform/fake/fake_file_system.h"
#include "platform/fake/fake_signatures.h"

namespace kavelin {
namespace {

using platform::Signature;
using platform::SignatureState;

Signature Signed(SignatureState state, std::string signer = "", bool catalogue = false, std::uint32_t code = 0) {
  return {state, std::move(signer), catalogue, code, ""};
}

TEST(SignatureTextTest, EachStateInAFewWords) {
  struct Case {
    std::optional<Signature> Checked;
    const char* Text;
  };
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
    Signatures.Files["C:\\a.exe"] = Signed(SignatureState::Valid, "A Ltd");
  }

  SignatureChecker::Result Await(SignatureChecker::Ticket ticket) {
    SignatureChecker::Result result;
    std::unique_lock lock(Mutex);
    EXPECT_TRUE(Woken.wait_for(lock, std::chrono::seconds(5), [&] { return Checker.Take(ticket, result); }));
    return result;
  }

  platform::fake::FakeFileSystem Files;
  platform::fake::FakeSignatures Signatures;
  std::mutex Mutex;
  std::condition_variable Woken;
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
  SignatureChecker::Result again;
  EXPECT_FALSE(Checker.Take(a, again));  // spent
}

TEST_F(SignatureCheckerTest, AResultIsKeptOnlyWhileTheFileProvablyStaysAsItWas) {
  ASSERT_TRUE(Checker.Start());
  ASSERT_TRUE(Await(Checker.Request("C:\\a.exe")));
  ASSERT_TRUE(Await(Checker.Request("C:\\a.exe")));
  EXPECT_EQ(Signatures.Asked.size(), 1u) << "checked once while the journal says unchanged";

  Files.PutFile("C:\\a.exe", "rewritten");
  Signatures.Files["C:\\a.exe"] = Signed(SignatureState::Altered, "A Ltd");
  EXPECT_EQ(Await(Checker.Request("C:\\a.exe"))->State, SignatureState::Altered);

  Files.KeepsNoJournal = true;  // FAT, shares, Wine: every request checks again
  ASSERT_TRUE(Await(Checker.Request("C:\\a.exe")));
  ASSERT_TRUE(Await(Checker.Request("C:\\a.exe")));
  EXPECT_EQ(Signatures.Asked.size(), 4u);
}

TEST_F(SignatureCheckerTest, ADroppedRequestIsNeitherCheckedNorAnsweredAndAWarmUpAnswersNobody) {
  Checker.WarmUp("C:\\a.exe");
  const auto dropped = Checker.Request("C:\\a.exe");
  Checker.Drop(dropped);
  const auto kept = Checker.Request("C:\\b.exe");
  ASSERT_TRUE(Checker.Start());
  (void)Await(kept);
  SignatureChecker::Result result;
  EXPECT_FALSE(Checker.Take(dropped, result));
  EXPECT_EQ(Signatures.Asked, (std::vector<std::string>{"C:\\a.exe", "C:\\b.exe"}));
}

}  // namespace
}  // namespace kavelin
