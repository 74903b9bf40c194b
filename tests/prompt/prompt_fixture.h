#pragma once
// The decision prompt on the fake platform: a scripted process table, an
// in-memory disk, a view that records what the window would show, and a
// queue the test fills the way the watch does.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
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
#include "rules/rule_store.h"
#include "support/record_files.h"
#include "support/test_versions.h"
#include "ui/ansi_text.h"

namespace kavelin::test {

class TestQueue final : public PromptQueue {
 public:
  const PendingQueue& Pending() const noexcept override { return Queue; }
  void WorkedOff() noexcept override {
    Queue.Erase();
    ++WorkedOffCalls;
  }
  void Taken(std::int32_t index) noexcept override { Queue.DropBefore(index); }
  PendingQueue Queue;
  int WorkedOffCalls = 0;
};

class TestRuleManager final : public RuleManagerLists {
 public:
  bool RuleManagerOpen() const noexcept override { return Open; }
  void AddRuleToLists(const RuleRecord& rule) noexcept override { Listed.push_back(rule); }
  void RulesReplaced() noexcept override { ++Reloads; }
  bool Open = false;
  int Reloads = 0;
  std::vector<RuleRecord> Listed;
};

class TestAnnouncer final : public InfoAnnouncer {
 public:
  void ShowInfo(const LogRecord& record) noexcept override { Shown.push_back(record); }
  std::vector<LogRecord> Shown;
};

struct ShownTip {
  std::string Text;
  std::int32_t Left = 0;
  std::int32_t Top = 0;
  bool Hand = false;
};

// Text widths: 90 twips per ANSI byte, so a text of 39 bytes or more is too
// wide for the panel. The screen is 1024 x 768 pixels.
class TestPromptView final : public PromptView {
 public:
  static constexpr std::int32_t kTwipsPerByte = 90;

  bool Load() noexcept override {
    Events.push_back("load");
    Loaded = CanLoad;
    return CanLoad;
  }
  void Unload() noexcept override {
    Events.push_back("unload");
    Loaded = Visible = false;
    Tip.reset();
  }
  void Show(bool visible) noexcept override {
    Events.push_back(visible ? "show" : "hide");
    Visible = visible;
  }
  void ScreenSize(std::int32_t& width, std::int32_t& height) noexcept override {
    width = 15360;
    height = 11520;
  }
  void WindowSize(std::int32_t& width, std::int32_t& height) noexcept override {
    width = 5340;
    height = 5850;
  }
  void MoveTo(PromptPlace place) noexcept override {
    Placed = place;
    Location = {static_cast<std::int32_t>(place.Left), static_cast<std::int32_t>(place.Top)};
  }
  void Position(PromptPos& place) noexcept override { place = Location; }
  void MakeTopmost() noexcept override { Topmost = true; }
  void ShowChoices(const PromptChoices& choices) noexcept override { Choices = choices; }
  std::int32_t TextWidth(PanelText, const std::string& text) noexcept override { return AnsiLen(text) * kTwipsPerByte; }
  void ShowDetails(const DetailsPanel& panel) noexcept override {
    Events.push_back("details " + panel.Pid);
    Details = panel;
  }
  void DrawIcons(const std::string& programPath, const std::string& parentPath) noexcept override {
    Icons = {programPath, parentPath};
  }
  void TextScreenPlace(PanelText label, std::int32_t& left, std::int32_t& top) noexcept override {
    left = Location.Left + 1440;
    top = Location.Top + 300 * (static_cast<std::int32_t>(label) + 1);
  }
  void TipSize(const std::string& text, std::int32_t& width, std::int32_t& height) noexcept override {
    width = AnsiLen(text) * kTwipsPerByte;
    height = 255;
  }
  void ShowTip(const std::string& text, std::int32_t left, std::int32_t top, bool hand) noexcept override {
    Tip = ShownTip{text, left, top, hand};
  }
  void HideTip() noexcept override { Tip.reset(); }

  bool CanLoad = true;
  bool Loaded = false;
  bool Visible = false;
  bool Topmost = false;
  PromptPlace Placed;
  PromptPos Location;  // a test moves the window by setting it
  PromptChoices Choices;
  DetailsPanel Details;
  std::pair<std::string, std::string> Icons;
  std::optional<ShownTip> Tip;
  std::vector<std::string> Events;
};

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
  TestQueue Queue;
  HeldProcesses Held;
  Settings UserSettings;
  TestPromptView View;
  // Signatures are checked on the checker's own thread; AwaitSignatures
  // waits for its answers, which the test then hands to the prompt.
  platform::fake::FakeSignatures Signatures;
  std::mutex AnsweredMutex;
  std::condition_variable AnsweredChanged;
  int Answered = 0;
  SignatureChecker Checker{Files, Signatures, [this] {
                             const std::lock_guard lock(AnsweredMutex);
                             ++Answered;
                             AnsweredChanged.notify_all();
                           }};
  SignerBook Signers{Files, kSignersPath};
  platform::fake::FakeClipboard Clipboard;
  // Where the prompt holds and reads the presented files; none reads them at once.
  ErrandThreads* PresentedFileErrands = nullptr;
  DecisionPrompt Prompt{{Processes, Files, Versions, Clock, Pump, Boxes, Sound, Shell, RuleFile, Log, Info, RuleManager,
                         Queue, Held, Checker, Signers, Clipboard, PresentedFileErrands},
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
    {
      std::unique_lock lock(AnsweredMutex);
      EXPECT_TRUE(AnsweredChanged.wait_for(lock, std::chrono::seconds(5), [&] { return Answered >= count; }));
    }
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
    (void)Queue.Queue.Enqueue(entry);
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
