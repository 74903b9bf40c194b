// Who signed the program, as the prompt shows it once checked, on the
// programs the signing rig made at build time (tests/platform/signing); and a
// trusted program replaced at its place by another build, told and trusted
// again in its one record.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <thread>
#include <vector>

#include "facts/file_facts.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/win32_file_system.h"
#include "prompt_rig.h"
#include "rules/rule_record.h"
#include "support/record_files.h"
#include "support/win32/trusted_test_root.h"

namespace kavelin::e2e {
namespace {

// The rig's programs, beside the platform tests.
std::wstring Signed(const wchar_t* name) {
  const std::wstring own = OwnPath();
  const std::wstring tests = own.substr(0, own.find_last_of(L'\\'));
  return tests.substr(0, tests.find_last_of(L'\\')) + L"\\platform\\" + name;
}

std::wstring SignatureLine(HWND prompt, int occurrence = 0) {
  for (HWND label : Children(prompt, L"Static")) {
    const std::wstring text = WindowText(label);
    if (text.rfind(L"签名>", 0) == 0 && occurrence-- == 0) return text;
  }
  return {};
}

// Starts the program, not suspended, as a user would; the handle is closed
// when the object goes, the program ended if it still runs.
class Started {
 public:
  explicit Started(const std::wstring& path) {
    std::wstring line = L"\"" + path + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    if (::CreateProcessW(path.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) {
      ::CloseHandle(info.hThread);
      process_ = info.hProcess;
      pid_ = info.dwProcessId;
    }
  }
  ~Started() {
    if (process_ == nullptr) return;
    ::TerminateProcess(process_, 1);
    ::CloseHandle(process_);
  }
  Started(const Started&) = delete;
  Started& operator=(const Started&) = delete;
  [[nodiscard]] DWORD Pid() const noexcept { return pid_; }

 private:
  HANDLE process_ = nullptr;
  DWORD pid_ = 0;
};

struct SignatureTest : ::testing::Test {
  void SetUp() override {
    ASSERT_TRUE(Root.Added()) << "test-root.cer is made at build time";
    Folder.Write(L"Set.ini", "[Set]\r\nInstall=1\r\n");
  }
  // The prompt of the program copied to name and started, once its
  // signature line says more than that it is being checked.
  HWND Present(const KavelinProcess& kavelin, const wchar_t* built, const wchar_t* name) {
    const std::wstring path = Folder.PathOf(name);
    EXPECT_TRUE(::CopyFileW(Signed(built).c_str(), path.c_str(), FALSE)) << Narrow(Signed(built));
    Runs.push_back(std::make_unique<Started>(LongPathOf(path)));
    const HWND prompt = WaitForPromptOfPid(kavelin, Runs.back()->Pid(), LongPathOf(path));
    if (prompt == nullptr) return nullptr;
    EXPECT_TRUE(WaitUntil([&] { return SignatureLine(prompt) != L"签名>  正在检查…"; }, 10s));
    return prompt;
  }
  static std::string Narrow(const std::wstring& text) { return platform::win32::Narrow(text); }

  test::TrustedTestRoot Root{Signed(L"test-root.cer")};
  TempFolder Folder;
  std::vector<std::unique_ptr<Started>> Runs;
};

TEST_F(SignatureTest, ThePromptShowsEachSignatureStateOnceChecked) {
  KavelinProcess kavelin(Folder);
  ASSERT_TRUE(kavelin.WaitUntilGuarding());
  struct Case {
    const wchar_t* Built;
    const wchar_t* Line;
  };
  const Case cases[] = {
      {L"signed.exe", L"签名>  有效签名: Kavelin Test Signer"},
      {L"altered.exe", L"签名>  签名无效 (文件已被改动)"},
      {L"unsigned.exe", L"签名>  未签名"},
      {L"untrusted.exe", L"签名>  签名无效 (证书不受信任): Kavelin Test Signer"},
  };
  for (const auto& c : cases) {
    const HWND prompt = Present(kavelin, c.Built, c.Built);
    ASSERT_NE(prompt, nullptr) << Narrow(c.Built);
    EXPECT_EQ(SignatureLine(prompt), c.Line) << Narrow(c.Built);
    EXPECT_NE(SignatureLine(prompt, 1), L"") << "the parent's line";
    if (c.Built == cases[0].Built) SaveScreenshot("prompt-signed");
    PromptWindow(prompt).Decide(L"阻止");
    ASSERT_TRUE(PromptCloses(kavelin));
  }
}

TEST_F(SignatureTest, ATrustedProgramReplacedAtItsPlaceIsToldAndTrustedAgainInItsOneRecord) {
  // Trusted as signed.exe; then another build is written at the same place.
  const std::wstring path = LongPathOf(Folder.PathOf(L"tool.exe"));
  ASSERT_TRUE(::CopyFileW(Signed(L"signed.exe").c_str(), path.c_str(), FALSE));
  platform::win32::Win32FileSystem files;
  const std::string oldHash = GetFileMd5(files, Narrow(path));
  RuleRecord rule;
  rule.Path.Assign(Narrow(path));
  rule.Hash.Assign(oldHash);
  rule.Kind = static_cast<std::int32_t>(RuleKind::TrustedProgram);
  const RuleRecordBytes record = EncodeRuleRecord(rule);
  Folder.Write(L"Trust.dat", std::string(reinterpret_cast<const char*>(record.data()), record.size()));
  Folder.Write(L"Signers.dat", oldHash + "\tKavelin Test Signer\r\n");

  KavelinProcess kavelin(Folder);
  ASSERT_TRUE(kavelin.WaitUntilGuarding());
  const HWND prompt = Present(kavelin, L"unsigned.exe", L"tool.exe");
  ASSERT_NE(prompt, nullptr);
  // Signers.dat kept the signer as files written before keys were: an
  // unsigned replacement is told all the same, once its check is done.
  EXPECT_TRUE(WaitUntil(
      [&] {
        return FindChild(prompt, L"Static", L"此程序的文件已改变 (以前受信任), 以前有签名, 现在没有签名") != nullptr;
      },
      10s))
      << "the update is told, and the signature it lost";
  SaveScreenshot("prompt-update-of-trusted");
  PromptWindow(prompt).Decide(L"以后不再拦截", 0);
  ASSERT_TRUE(PromptCloses(kavelin));

  const std::string newHash = GetFileMd5(files, Narrow(path));
  ASSERT_NE(newHash, oldHash);
  const auto rules = test::RuleRecordsIn(Folder.Read(L"Trust.dat"));
  ASSERT_EQ(rules.size(), 1u);
  EXPECT_EQ(rules[0].Hash.Read(), newHash);
  EXPECT_EQ(rules[0].Path.Read(), Narrow(path));
}

// A launcher's own build is judged at a trusted program's path; while it
// waits behind another prompt, the genuine signed file is put back at the
// path (the running build renamed aside). When its prompt opens it is told
// as changed since it was examined, never shown with the genuine signer, and
// "以后不再拦截" leaves the trusted program's rule as it was.
TEST_F(SignatureTest, ASignedProgramSwappedInAfterTheJudgingIsNotShownWithTheGenuineSigner) {
  const std::wstring path = LongPathOf(Folder.PathOf(L"tool.exe"));
  ASSERT_TRUE(::CopyFileW(Signed(L"signed.exe").c_str(), path.c_str(), FALSE));
  platform::win32::Win32FileSystem files;
  const std::string genuine = GetFileMd5(files, Narrow(path));
  RuleRecord rule;
  rule.Path.Assign(Narrow(path));
  rule.Hash.Assign(genuine);
  rule.Kind = static_cast<std::int32_t>(RuleKind::TrustedProgram);
  const RuleRecordBytes record = EncodeRuleRecord(rule);
  Folder.Write(L"Trust.dat", std::string(reinterpret_cast<const char*>(record.data()), record.size()));
  Folder.Write(L"Signers.dat", genuine + "\tKavelin Test Signer\r\n");
  ASSERT_TRUE(::CopyFileW(Signed(L"unsigned.exe").c_str(), path.c_str(), FALSE));

  KavelinProcess kavelin(Folder);
  ASSERT_TRUE(kavelin.WaitUntilGuarding());
  const HWND first = Present(kavelin, L"unsigned.exe", L"first.exe");
  ASSERT_NE(first, nullptr);
  Runs.push_back(std::make_unique<Started>(path));
  const DWORD pid = Runs.back()->Pid();
  ASSERT_NE(pid, 0u);
  // Held and judged within milliseconds; then the genuine file goes back.
  std::this_thread::sleep_for(2s);
  const std::wstring aside = path + L".old";
  ASSERT_TRUE(::MoveFileW(path.c_str(), aside.c_str())) << "a running program's file can be renamed";
  ASSERT_TRUE(::CopyFileW(Signed(L"signed.exe").c_str(), path.c_str(), FALSE));
  PromptWindow(first).Decide(L"阻止");

  const HWND prompt = WaitForPromptOfPid(kavelin, pid, path);
  ASSERT_NE(prompt, nullptr);
  EXPECT_TRUE(WaitUntil([&] { return SignatureLine(prompt) != L"签名>  正在检查…"; }, 10s));
  EXPECT_EQ(SignatureLine(prompt), L"签名>  未检查 (文件在检查之后已改变)");
  EXPECT_NE(FindChild(prompt, L"Static", L"此程序的文件在检查之后已改变"), nullptr);
  SaveScreenshot("prompt-changed-since-judged");
  const HWND trust = FindChild(prompt, L"Button", L"以后不再拦截");
  ASSERT_NE(trust, nullptr);
  EXPECT_FALSE(::IsWindowEnabled(trust)) << "nothing judged is left to trust";
  PromptWindow(prompt).Decide(L"以后不再拦截", 0);
  ASSERT_TRUE(PromptCloses(kavelin));

  const auto rules = test::RuleRecordsIn(Folder.Read(L"Trust.dat"));
  ASSERT_EQ(rules.size(), 1u);
  EXPECT_EQ(rules[0].Hash.Read(), genuine) << "the trusted program's rule is left as it was";
}

}  // namespace
}  // namespace kavelin::e2e
