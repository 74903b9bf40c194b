// Who signed the program and its parent, shown once checked; a trusted
// program whose file was replaced, told and trusted again in its one record;
// and the details copied as text.
#include <gtest/gtest.h>

#include "facts/signature_text.h"
#include "prompt_fixture.h"

namespace kavelin::test {
namespace {

using platform::Signature;
using platform::SignatureState;

constexpr const char* kApp = "C:\\Tools\\App.exe";
constexpr const char* kLauncher = "C:\\Tools\\Launcher.exe";

Signature Signed(SignatureState state, std::string signer = "") { return {state, std::move(signer), false, 0}; }

RuleRecord TrustedProgram(const std::string& path, const std::string& hash) {
  RuleRecord rule;
  rule.Path.Assign(path);
  rule.Hash.Assign(hash);
  rule.Kind = static_cast<std::int32_t>(RuleKind::TrustedProgram);
  return rule;
}

TEST_F(PromptTest, SignaturesShowAsCheckingUntilTheCheckerAnswersAndThenInPlace) {
  signatures.Files[kApp] = Signed(SignatureState::Valid, "Contoso Ltd");
  signatures.Files[kLauncher] = Signed(SignatureState::NotSigned);
  Intercept(700, 600, kApp, kLauncher);
  // The prompt opened without waiting for the check.
  EXPECT_EQ(view.Details.Signer, kSignatureChecking);
  EXPECT_EQ(view.Details.ParentSigner, kSignatureChecking);
  EXPECT_TRUE(view.Details.UpdateNote.empty());
  AwaitSignatures(2);
  EXPECT_EQ(view.Details.Signer, "签名>  有效签名: Contoso Ltd");
  EXPECT_EQ(view.Details.ParentSigner, "签名>  未签名");
}

TEST_F(PromptTest, AProcessWithoutAParentFileAsksForTheProgramsSignatureOnly) {
  StartProgram(700, 0, kApp);
  PendingProcess entry;
  entry.Hold = held.Hold(processes.Open(700), HeldProcess{700, processes.Find(700)->CreationTime});
  entry.ImagePath = kApp;
  entry.Pid = 700;
  entry.ParentPath = "(n/a)";
  (void)queue.Queue.Enqueue(entry);
  prompt.PresentQueue();
  AwaitSignatures(1);
  EXPECT_EQ(view.Details.Signer, "签名>  无法检查");  // the fake knows no signature for it
  EXPECT_EQ(view.Details.ParentSigner, "");
  EXPECT_EQ(signatures.Asked, std::vector<std::string>{kApp});
}

TEST_F(PromptTest, AnUpdateOfATrustedProgramIsToldAndTrustedAgainInItsOneRecord) {
  struct Case {
    const char* what;
    const char* newSigner;  // nullptr: not signed
    std::string note;
  };
  const Case cases[] = {
      {"same signer", "Contoso Ltd", std::string(kTrustedFileChanged) + kSameSigner},
      {"other signer", "Fabrikam", std::string(kTrustedFileChanged) + kOtherSigner + "Contoso Ltd)"},
      {"not signed now", nullptr, kTrustedFileChanged},
  };
  for (const auto& c : cases) {
    PromptRig t;
    t.StartProgram(600, 4, kLauncher);
    t.files.PutFile(kApp, "version 1");
    const std::string oldHash = GetFileMd5(t.files, kApp);
    ASSERT_TRUE(t.rules.AppendRule(TrustedProgram("C:\\Other.exe", "")));
    ASSERT_TRUE(t.rules.AppendRule(TrustedProgram(kApp, oldHash)));
    ASSERT_TRUE(t.signers.Put(oldHash, "Contoso Ltd"));
    t.files.PutFile(kApp, "version 2, written over version 1");
    t.signatures.Files[kApp] =
        c.newSigner ? Signed(SignatureState::Valid, c.newSigner) : Signed(SignatureState::NotSigned);
    t.ruleManager.Open = true;

    t.Intercept(700, 600, kApp, kLauncher);
    EXPECT_EQ(t.view.Details.UpdateNote, kTrustedFileChanged) << c.what << ": told at once";
    t.AwaitSignatures(1);
    EXPECT_EQ(t.view.Details.UpdateNote, c.note) << c.what;

    t.Decide(PromptOption::Trust);
    const std::string newHash = GetFileMd5(t.files, kApp);
    const auto rules = t.Rules();
    ASSERT_EQ(rules.size(), 2u) << c.what;
    EXPECT_EQ(rules[1], TrustedProgram(kApp, newHash)) << c.what;
    EXPECT_TRUE(t.ruleManager.Listed.empty()) << c.what;
    EXPECT_EQ(t.ruleManager.Reloads, 1) << c.what;
    EXPECT_EQ(t.signers.SignerOf(oldHash), std::nullopt) << c.what;
    EXPECT_EQ(t.signers.SignerOf(newHash), c.newSigner ? std::optional<std::string>(c.newSigner) : std::nullopt)
        << c.what;
  }
}

TEST_F(PromptTest, TheOldSignerStaysWhileAParentRuleStillNamesTheOldFile) {
  files.PutFile(kApp, "version 1");
  const std::string oldHash = GetFileMd5(files, kApp);
  ASSERT_TRUE(rules.AppendRule(TrustedProgram(kApp, oldHash)));
  RuleRecord parentRule = TrustedProgram(kApp, oldHash);
  parentRule.Kind = static_cast<std::int32_t>(RuleKind::TrustedParent);
  ASSERT_TRUE(rules.AppendRule(parentRule));
  ASSERT_TRUE(signers.Put(oldHash, "Contoso Ltd"));
  files.PutFile(kApp, "version 2");
  Intercept(700, 600, kApp, kLauncher);
  Decide(PromptOption::Trust);
  EXPECT_EQ(Rules().size(), 2u);
  EXPECT_EQ(signers.SignerOf(oldHash), "Contoso Ltd");
}

TEST_F(PromptTest, TrustingOnlyTheParentOfAnUpdateLeavesTheProgramsRuleAlone) {
  files.PutFile(kApp, "version 1");
  const std::string oldHash = GetFileMd5(files, kApp);
  ASSERT_TRUE(rules.AppendRule(TrustedProgram(kApp, oldHash)));
  files.PutFile(kApp, "version 2");
  Intercept(700, 600, kApp, kLauncher);
  Decide(PromptOption::Trust, false, kTrustParent);
  const auto stored = Rules();
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[0], TrustedProgram(kApp, oldHash));
  EXPECT_EQ(stored[1].Kind, static_cast<std::int32_t>(RuleKind::TrustedParent));
}

TEST_F(PromptTest, CopyDetailsPutsTheProcessShownOnTheClipboardAsText) {
  signatures.Files[kApp] = Signed(SignatureState::Altered, "Contoso Ltd");
  Intercept(700, 600, kApp, kLauncher);
  AwaitSignatures(2);
  prompt.CopyDetails();
  for (const std::string& line :
       {std::string("程序: ") + kApp, std::string("参数: \"") + kApp + "\" /quiet", std::string("PID: 700"),
        "MD5: " + GetFileMd5(files, kApp), std::string("签名: 签名无效 (文件已被改动): Contoso Ltd"),
        std::string("父程序: ") + kLauncher, std::string("父程序 PID: 600"),
        "父程序 MD5: " + GetFileMd5(files, kLauncher), std::string("父程序签名: 无法检查")}) {
    EXPECT_NE(clipboard.Text.find(line + "\r\n"), std::string::npos) << line;
  }
}

}  // namespace
}  // namespace kavelin::test
