#pragma once
// Fakes of what the decision prompt works with beyond the process table, the
// files and the rules: the rule manager's lists, the pop-up, and a view that
// records what the window would show; and, together with the message pump,
// boxes, sound, shell, clipboard and signature checks, everything a prompt is
// made with in tests that are not about the prompt itself.

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "facts/signature_checker.h"
#include "notify/info_announcer.h"
#include "platform/fake/fake_clipboard.h"
#include "platform/fake/fake_message_boxes.h"
#include "platform/fake/fake_message_pump.h"
#include "platform/fake/fake_shell.h"
#include "platform/fake/fake_signatures.h"
#include "platform/fake/fake_sound_player.h"
#include "prompt/decision_prompt.h"
#include "prompt/prompt_view.h"
#include "prompt/rule_manager_lists.h"
#include "rules/signer_book.h"
#include "ui/ansi_text.h"

namespace kavelin::test {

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

// The rest of what a prompt is made with, over the files of the test: its
// signature checks are asked but never answered (the checker's thread is not
// started), and it keeps Signers.dat beside the other files.
struct PromptFakes {
  explicit PromptFakes(platform::FileSystem& files)
      : Checker{files, Signatures, [] {}}, Signers{files, "C:\\Kavelin\\Signers.dat"} {}

  // What a prompt works with: these fakes, over the test's own process table,
  // files, version strings, clock, rules and holds.
  PromptServices Services(platform::Processes& processes, platform::FileSystem& files,
                          platform::FileVersionInfo& versions, platform::Clock& clock, RuleStore& rules,
                          HeldProcesses& held) {
    return {processes, files, versions,    clock, Pump,    Boxes,   Sound,
            Shell,     rules, RuleManager, held,  Checker, Signers, Clipboard};
  }

  // How often the prompt was asked to open: the window never opens when it cannot load.
  [[nodiscard]] int Loads() const {
    return static_cast<int>(std::count(View.Events.begin(), View.Events.end(), "load"));
  }

  platform::fake::FakeMessagePump Pump;
  platform::fake::FakeMessageBoxes Boxes;
  platform::fake::FakeSoundPlayer Sound;
  platform::fake::FakeShell Shell;
  TestRuleManager RuleManager;
  TestAnnouncer Info;
  TestPromptView View;
  platform::fake::FakeSignatures Signatures;
  SignatureChecker Checker;
  SignerBook Signers;
  platform::fake::FakeClipboard Clipboard;
};

}  // namespace kavelin::test
