// Who signed the program and its parent, shown once checked; a trusted
// program whose file was replaced, told and trusted again in its one record;
// and the details copied as text.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "facts/judged_file.h"
#include "facts/signature_text.h"
#include "prompt_fixture.h"

namespace kavelin::test {
namespace {

using platform::Signature;
using platform::SignatureState;

constexpr const char* kApp = "C:\\Tools\\App.exe";
constexpr const char* kLauncher = "C:\\Tools\\Launcher.exe";

const std::string kKeyA(64, 'A');
const std::string kKeyB(64, 'B');

Signature Signed(SignatureState state, std::string signer = "", std::string key = "") {
  return {state, std::move(signer), false, 0, std::move(key)};
}

RuleRecord TrustedProgram(const std::string& path, const std::string& hash) {
  RuleRecord rule;
  rule.Path.Assign(path);
  rule.Hash.Assign(hash);
  rule.Kind = static_cast<std::int32_t>(RuleKind::TrustedProgram);
  return rule;
}

TEST_F(PromptTest, SignaturesShowAsCheckingUntilTheCheckerAnswersAndThenInPlace) {
  Signatures.Files[kApp] = Signed(SignatureState::Valid, "Contoso Ltd");
  Signatures.Files[kLauncher] = Signed(SignatureState::NotSigned);
  Intercept(700, 600, kApp, kLauncher);
  // The prompt opened without waiting for the check.
  EXPECT_EQ(View.Details.Signer, kSignatureChecking);
  EXPECT_EQ(View.Details.ParentSigner, kSignatureChecking);
  EXPECT_TRUE(View.Details.UpdateNote.empty());
  AwaitSignatures(2);
  EXPECT_EQ(View.Details.Signer, "签名>  有效签名: Contoso Ltd");
  EXPECT_EQ(View.Details.ParentSigner, "签名>  未签名");
}

TEST_F(PromptTest, AProcessWithoutAParentFileAsksForTheProgramsSignatureOnly) {
  StartProgram(700, 0, kApp);
  PendingProcess entry;
  entry.Hold = Held.Hold(Processes.Open(700), HeldProcess{700, Processes.Find(700)->CreationTime});
  entry.ImagePath = kApp;
  entry.Pid = 700;
  entry.ParentPath = "(n/a)";
  (void)Queue.Enqueue(entry);
  Prompt.PresentQueue();
  AwaitSignatures(1);
  EXPECT_EQ(View.Details.Signer, "签名>  无法检查");  // the fake knows no signature for it
  EXPECT_EQ(View.Details.ParentSigner, "");
  EXPECT_EQ(Signatures.Asked, std::vector<std::string>{kApp});
}

TEST_F(PromptTest, AnUpdateOfATrustedProgramIsToldAndTrustedAgainInItsOneRecord) {
  struct Case {
    const char* What;
    KeptSigner Before;      // kept for the trusted file
    const char* NewSigner;  // nullptr: not signed
    std::string NewKey;
    std::string Note;
  };
  const Case cases[] = {
      {"same key, other name",
       {"Contoso", kKeyA},
       "Contoso Ltd",
       kKeyA,
       std::string(kTrustedFileChanged) + kSameSigner},
      {"same name, other key",
       {"Contoso Ltd", kKeyA},
       "Contoso Ltd",
       kKeyB,
       std::string(kTrustedFileChanged) + kOtherSigner + "Contoso Ltd)"},
      {"kept before keys were: unknown", {"Contoso Ltd", ""}, "Contoso Ltd", kKeyA, kTrustedFileChanged},
      {"not signed now", {"Contoso Ltd", kKeyA}, nullptr, "", std::string(kTrustedFileChanged) + kNoLongerSigned},
  };
  for (const auto& c : cases) {
    PromptRig t;
    t.StartProgram(600, 4, kLauncher);
    t.Files.PutFile(kApp, "version 1");
    const std::string oldHash = GetFileMd5(t.Files, kApp);
    ASSERT_TRUE(t.RuleFile.AppendRule(TrustedProgram("C:\\Other.exe", "")));
    ASSERT_TRUE(t.RuleFile.AppendRule(TrustedProgram(kApp, oldHash), GetFileHashes(t.Files, kApp).Sha256));
    ASSERT_TRUE(t.Signers.Put(oldHash, c.Before));
    t.Files.PutFile(kApp, "version 2, written over version 1");
    t.Signatures.Files[kApp] =
        c.NewSigner ? Signed(SignatureState::Valid, c.NewSigner, c.NewKey) : Signed(SignatureState::NotSigned);
    t.RuleManager.Open = true;

    t.Intercept(700, 600, kApp, kLauncher);
    EXPECT_EQ(t.View.Details.UpdateNote, kTrustedFileChanged) << c.What << ": told at once";
    t.AwaitSignatures(1);
    EXPECT_EQ(t.View.Details.UpdateNote, c.Note) << c.What;

    t.Decide(PromptOption::Trust);
    const std::string newHash = GetFileMd5(t.Files, kApp);
    // The new file's SHA-256 replaces the old one's, which no rule names now.
    EXPECT_EQ(t.RuleFile.Sha256Of(newHash), GetFileHashes(t.Files, kApp).Sha256) << c.What;
    EXPECT_EQ(t.RuleFile.Sha256Of(oldHash), std::nullopt) << c.What;
    const auto rules = t.Rules();
    ASSERT_EQ(rules.size(), 2u) << c.What;
    EXPECT_EQ(rules[1], TrustedProgram(kApp, newHash)) << c.What;
    EXPECT_TRUE(t.RuleManager.Listed.empty()) << c.What;
    EXPECT_EQ(t.RuleManager.Reloads, 1) << c.What;
    EXPECT_EQ(t.Signers.SignerOf(oldHash), std::nullopt) << c.What;
    EXPECT_EQ(t.Signers.SignerOf(newHash),
              c.NewSigner ? std::optional(KeptSigner{c.NewSigner, c.NewKey}) : std::nullopt)
        << c.What << ": the new file's signer is kept with its key";
  }
}

// What the prompt shows of the program beyond what the watch read (its icon
// and who signed it) is of the file judged, the one hashed. A launcher whose
// own build was judged puts the genuine signed file back at the path: the
// prompt must not say "签名者与以前相同" of it, and "以后不再拦截" must not
// trust the hash judged as if it were the genuine file's.
TEST_F(PromptTest, AFileThatIsNoLongerTheOneJudgedIsToldAndNeitherShownNorTrusted) {
  struct Case {
    const char* What;
    bool BeforeThePrompt;  // put back between the hash and the prompt
    bool AtTheCheck;       // put back as its signature is checked
  };
  const Case cases[] = {
      {"the file judged", false, false},
      {"the genuine file put back before the prompt opened", true, false},
      {"the genuine file put back as its signature is checked", false, true},
  };
  for (const auto& c : cases) {
    PromptRig t;
    t.StartProgram(600, 4, kLauncher);
    t.Files.PutFile(kApp, "version 1, signed");
    const std::string genuine = GetFileMd5(t.Files, kApp);
    ASSERT_TRUE(t.RuleFile.AppendRule(TrustedProgram(kApp, genuine), GetFileHashes(t.Files, kApp).Sha256));
    ASSERT_TRUE(t.Signers.Put(genuine, {"Contoso Ltd", kKeyA}));
    // The fake knows signatures by path: whatever is checked at kApp is signed with the genuine key.
    t.Signatures.Files[kApp] = Signed(SignatureState::Valid, "Contoso Ltd", kKeyA);
    t.Files.PutFile(kApp, "the launcher's own build");
    const std::string judged = GetFileMd5(t.Files, kApp);
    const auto putBack = [&t] { t.Files.PutFile(kApp, "version 1, signed"); };
    const auto promptThread = std::this_thread::get_id();
    std::atomic<bool> putBackAtCheck = c.AtTheCheck;
    t.Files.FailWhen = [&](platform::fake::FileOperation operation, const std::string& path) {
      if (operation == platform::fake::FileOperation::Open && path == kApp &&
          std::this_thread::get_id() != promptThread && putBackAtCheck.exchange(false)) {
        putBack();
      }
      return false;
    };

    t.Intercept(700, 600, kApp, kLauncher, [&] {
      if (c.BeforeThePrompt) putBack();
    });
    t.AwaitSignatures(c.BeforeThePrompt ? 1 : 2);
    const bool changed = c.BeforeThePrompt || c.AtTheCheck;
    if (changed) {
      EXPECT_EQ(t.View.Details.UpdateNote, kJudgedFileChanged) << c.What;
      EXPECT_EQ(t.View.Details.Signer, kSignatureOfChangedFile) << c.What;
    } else {
      EXPECT_EQ(t.View.Details.UpdateNote, std::string(kTrustedFileChanged) + kSameSigner) << c.What;
      EXPECT_EQ(t.View.Details.Signer, "签名>  有效签名: Contoso Ltd") << c.What;
    }
    // The icon is drawn as the prompt opens, from the file then at the path when it is the one judged.
    EXPECT_EQ(t.View.Icons.first, c.BeforeThePrompt ? "" : kApp) << c.What;
    EXPECT_EQ(t.View.Icons.second, kLauncher) << c.What;

    // Nothing judged is left to trust: "以后不再拦截" is not offered, and asked for it lets the program run once.
    EXPECT_EQ(t.View.Choices.TrustEnabled, !changed) << c.What;
    t.Decide(PromptOption::Trust);
    EXPECT_TRUE(t.Processes.Find(700)->Running()) << c.What << ": let run this once";
    ASSERT_EQ(t.Logged().size(), 1u) << c.What;
    EXPECT_EQ(t.Logged()[0].Mode, changed ? LogMode::UserAllow : LogMode::UserTrust) << c.What;
    const auto rules = t.Rules();
    ASSERT_EQ(rules.size(), 1u) << c.What;
    EXPECT_EQ(rules[0], TrustedProgram(kApp, changed ? genuine : judged)) << c.What;
    EXPECT_EQ(t.Signers.SignerOf(judged), changed ? std::nullopt : std::optional(KeptSigner{"Contoso Ltd", kKeyA}))
        << c.What;
    t.Files.FailWhen = nullptr;
  }
}

// The same for the parent: another file at its path by the time the prompt
// opens gives it neither version strings, icon nor signer, and no rule.
TEST_F(PromptTest, AParentFileThatIsNoLongerTheOneJudgedIsNeitherShownNorTrusted) {
  for (const bool replaced : {false, true}) {
    PromptRig t;
    t.Versions.Strings[std::string(kLauncher) + "|CompanyName"] = "Launcher Co";
    t.Signatures.Files[kLauncher] = Signed(SignatureState::Valid, "Contoso Ltd", kKeyA);
    t.StartProgram(600, 4, kLauncher);
    t.Intercept(700, 600, kApp, kLauncher, [&] {
      if (replaced) t.Files.PutFile(kLauncher, "another launcher");
    });
    t.AwaitSignatures(replaced ? 1 : 2);
    EXPECT_EQ(t.View.Details.ParentSigner, replaced ? kSignatureOfChangedFile : "签名>  有效签名: Contoso Ltd")
        << replaced;
    EXPECT_EQ(t.View.Details.ParentCompany.find("Launcher Co") == std::string::npos, replaced) << replaced;
    EXPECT_EQ(t.View.Icons.second, replaced ? "" : kLauncher) << replaced;
    EXPECT_EQ(t.View.Icons.first, kApp) << replaced;

    t.Decide(PromptOption::Trust, false, kTrustBoth);
    const auto rules = t.Rules();
    ASSERT_EQ(rules.size(), replaced ? 1u : 2u) << replaced;
    EXPECT_EQ(rules[0].Kind, static_cast<std::int32_t>(RuleKind::TrustedProgram)) << replaced;
  }
}

TEST_F(PromptTest, TheOldSignerStaysWhileAParentRuleStillNamesTheOldFile) {
  Files.PutFile(kApp, "version 1");
  const std::string oldHash = GetFileMd5(Files, kApp);
  ASSERT_TRUE(RuleFile.AppendRule(TrustedProgram(kApp, oldHash)));
  RuleRecord parentRule = TrustedProgram(kApp, oldHash);
  parentRule.Kind = static_cast<std::int32_t>(RuleKind::TrustedParent);
  ASSERT_TRUE(RuleFile.AppendRule(parentRule));
  ASSERT_TRUE(Signers.Put(oldHash, {"Contoso Ltd", kKeyA}));
  Files.PutFile(kApp, "version 2");
  Intercept(700, 600, kApp, kLauncher);
  Decide(PromptOption::Trust);
  EXPECT_EQ(Rules().size(), 2u);
  EXPECT_EQ(Signers.SignerOf(oldHash), (KeptSigner{"Contoso Ltd", kKeyA}));
}

TEST_F(PromptTest, TrustingOnlyTheParentOfAnUpdateLeavesTheProgramsRuleAlone) {
  Files.PutFile(kApp, "version 1");
  const std::string oldHash = GetFileMd5(Files, kApp);
  ASSERT_TRUE(RuleFile.AppendRule(TrustedProgram(kApp, oldHash)));
  Files.PutFile(kApp, "version 2");
  Intercept(700, 600, kApp, kLauncher);
  Decide(PromptOption::Trust, false, kTrustParent);
  const auto stored = Rules();
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[0], TrustedProgram(kApp, oldHash));
  EXPECT_EQ(stored[1].Kind, static_cast<std::int32_t>(RuleKind::TrustedParent));
}

TEST_F(PromptTest, CopyDetailsPutsTheProcessShownOnTheClipboardAsText) {
  Signatures.Files[kApp] = Signed(SignatureState::Altered, "Contoso Ltd");
  Intercept(700, 600, kApp, kLauncher);
  AwaitSignatures(2);
  Prompt.CopyDetails();
  for (const std::string& line :
       {std::string("程序: ") + kApp, std::string("参数: \"") + kApp + "\" /quiet", std::string("PID: 700"),
        "MD5: " + GetFileMd5(Files, kApp), std::string("签名: 签名无效 (文件已被改动): Contoso Ltd"),
        std::string("父程序: ") + kLauncher, std::string("父程序 PID: 600"),
        "父程序 MD5: " + GetFileMd5(Files, kLauncher), std::string("父程序签名: 无法检查")}) {
    EXPECT_NE(Clipboard.Text.find(line + "\r\n"), std::string::npos) << line;
  }
}

}  // namespace
}  // namespace kavelin::test
