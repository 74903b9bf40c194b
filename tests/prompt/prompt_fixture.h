#pragma once
// The decision prompt on the fake platform: a scripted process table, an
// in-memory disk, a view that records what the window would show, and a
// queue the test fills the way the watch does.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "settings/settings.h"
#include "facts/file_facts.h"
#include "log/log_store.h"
#include "platform/fake/fake_clipboard.h"
#include "platform/fake/fake_clock.h"
#include "platform/fake/fake_file_system.h"
#include "platform/fake/fake_message_boxes.h"
#include "platform/fake/fake_message_pump.h"
#include "platform/fake/fake_processes.h"
#include "platform/fake/fake_shell.h"
#include "platform/fake/fake_signatures.h"
#include "platform/fake/fake_sound_player.h"
#include "prompt/decision_prompt.h"
#include "support/prompt_fakes.h"
#include "rules/rule_store.h"
#include "support/record_files.h"
#include "support/test_versions.h"
#include "support/wake_count.h"
#include "ui/ansi_text.h"

namespace kavelin::test {

inline constexpr const char* kProgramDir = "C:\\Kavelin";
inline constexpr const char* kTrustPath = "C:\\Kavelin\\Trust.dat";
inline constexpr const char* kLogPath = "C:\\Kavelin\\Log.dat";
inline constexpr const char* kSignersPath = "C:\\Kavelin\\Signers.dat";

// One prompt with everything it works with; table cases make one each.
struct PromptRig {
  platform::fake::FakeProcesses Processes;
  platform::fake::FakeFileSystem Files;
  TestVersions Versions;
  platform::fake::FakeClock Clock;
  platform::fake::FakeMessagePump Pump;
  platform::fake::FakeMessageBoxes Boxes;
  platform::fake::FakeSoundPlayer Sound;
  platform::fake::FakeShell Shell;
  RuleStore RuleFile{Files, kTrustPath};
  LogStore Log{Files, kLogPath};
  TestAnnouncer Info;
  TestRuleManager RuleManager;
  PendingQueue Queue;
  HeldProcesses Held;
  Settings UserSettings;
  DecisionRecorder Recorder{UserSettings, Log, Info};
  TestPromptView View;
  // Signatures are checked on the checker's own thread; AwaitSignatures
  // waits for its answers, which the test then hands to the prompt.
  platform::fake::FakeSignatures Signatures;
  WakeCount Answers;
  SignatureChecker Checker{Files, Signatures, [this] { Answers.Wake(); }};
  SignerBook Signers{Files, kSignersPath};
  platform::fake::FakeClipboard Clipboard;
  // Where the prompt holds and reads the presented files; none reads them at once.
  ErrandThreads* PresentedFileErrands = nullptr;
  DecisionPrompt Prompt{{Processes, Files, Versions, Clock, Pump, Boxes, Sound, Shell, RuleFile, RuleManager, Held,
                         Checker, Signers, Clipboard, PresentedFileErrands},
                        Queue,
                        Recorder,
                        UserSettings,
                        kProgramDir,
                        View};

  explicit PromptRig(ErrandThreads* presentedFileErrands = nullptr) : PresentedFileErrands(presentedFileErrands) {
    Clock.Now = {2024, 5, 5, 3, 17, 9, 30, 0};
    EXPECT_TRUE(Checker.Start());
  }

  // Waits until the checker has answered count requests in all, then lets
  // the prompt take the answers.
  void AwaitSignatures(int count) {
    EXPECT_TRUE(Answers.AwaitAtLeast(count));
    Prompt.SignaturesReady();
  }

  // Starts the program (and its parent, when not running), suspends and
  // queues it and opens the prompt, as the watch does. A parentPid of 0 is a
  // parent the watch did not find. judged runs once the watch has read the
  // files, before the prompt opens.
  void Intercept(std::uint32_t pid, std::uint32_t parentPid, const std::string& path, const std::string& parentPath,
                 const std::function<void()>& judged = {}) {
    if (parentPid != 0 && Processes.Find(parentPid) == nullptr) StartProgram(parentPid, 4, parentPath);
    StartProgram(pid, parentPid, path);
    PendingProcess entry;
    entry.Hold = Held.Hold(Processes.Open(pid), HeldProcess{pid, Processes.Find(pid)->CreationTime});
    entry.ImagePath = path;
    entry.CommandLine = "\"" + path + "\" /quiet";
    entry.Pid = pid;
    entry.CreationTime = Processes.Find(pid)->CreationTime;
    entry.ParentPath = parentPath;
    entry.ParentPid = static_cast<std::int32_t>(parentPid);
    entry.ParentCreationTime = parentPid != 0 ? Processes.Find(parentPid)->CreationTime : 0;
    entry.FileSize = static_cast<std::int32_t>(Files.Contents(path).size());
    entry.CompanyName = "Maker of " + path;
    entry.FileDescription = "Tool";
    const FileHashes image = GetFileHashes(Files, path);
    const FileHashes parent = GetFileHashes(Files, parentPath);
    entry.ImageHash = image.Md5;
    entry.ImageSha256 = image.Sha256;
    entry.ParentHash = parent.Md5;
    entry.ParentSha256 = parent.Sha256;
    entry.ImageIdentity = IdentityOf(path);
    entry.ParentIdentity = IdentityOf(parentPath);
    (void)Queue.Enqueue(entry);
    if (judged) judged();
    Prompt.PresentQueue();
  }

  // The file's identity as the watch reads it with the hash; nullopt when it cannot be had.
  std::optional<platform::FileIdentity> IdentityOf(const std::string& path) {
    platform::FileIdentity identity;
    const auto file = Files.Open(path, platform::FileAccess::Read, platform::FileCreation::OpenExisting);
    return file && file->Identify(identity) ? std::optional(identity) : std::nullopt;
  }

  void StartProgram(std::uint32_t pid, std::uint32_t parentPid, const std::string& path) {
    if (!Files.HasFile(path)) Files.PutFile(path, "program " + path);
    Processes.Start(pid, parentPid, path);
  }

  void Decide(PromptOption option, bool killParent = false, std::int32_t scope = kTrustProgram) {
    Prompt.SelectOption(option);
    Prompt.ChooseTrustScope(scope);
    Prompt.SetKillParent(killParent);
    Prompt.Commit();
  }

  [[nodiscard]] std::vector<LogRecord> Logged() const { return LogRecordsIn(Files.Contents(kLogPath)); }
  [[nodiscard]] std::vector<RuleRecord> Rules() const { return RuleRecordsIn(Files.Contents(kTrustPath)); }
};

struct PromptTest : testing::Test, PromptRig {};

}  // namespace kavelin::test
