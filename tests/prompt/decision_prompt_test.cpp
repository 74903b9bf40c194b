#include <gtest/gtest.h>

#include <map>
#include <utility>

#include "prompt/locate_file.h"
#include "prompt_fixture.h"
#include "facts/file_facts.h"

namespace kavelin::test {
namespace {

using platform::fake::ProcessCall;
using Kind = ProcessCall::Kind;

constexpr const char* kApp = "C:\\Tools\\App.exe";
constexpr const char* kLauncher = "C:\\Tools\\Launcher.exe";

// Letting a held one-thread process run: Kavelin's part of its count, resumed.
std::vector<ProcessCall> Released(std::uint32_t pid) {
  return std::vector<ProcessCall>(ThreadHold::kMargin, {Kind::Resume, pid});
}
ProcessCall Kill(std::uint32_t pid) { return {Kind::Terminate, pid, 0}; }

TEST_F(PromptTest, SingleAllowResumesLogsModeZeroAndCloses) {
  Intercept(700, 600, kApp, kLauncher);
  EXPECT_TRUE(prompt.PromptOpen());
  EXPECT_TRUE(view.Visible);
  EXPECT_TRUE(view.Topmost);
  EXPECT_EQ(view.Choices, (PromptChoices{PromptOption::Allow, kTrustProgram, false, false, false}));
  EXPECT_EQ(prompt.QueueIndex(), 1);

  processes.Calls.clear();
  prompt.Commit();
  EXPECT_EQ(processes.Calls, Released(700));
  EXPECT_TRUE(processes.Find(700)->Running());

  const auto logged = Logged();
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_EQ(logged[0].Mode, LogMode::UserAllow);
  EXPECT_EQ(logged[0].Detail, 0);
  EXPECT_EQ(logged[0].ImagePath.Read(), kApp);
  EXPECT_EQ(logged[0].CommandLine.Read(), "\"C:\\Tools\\App.exe\" /quiet");
  EXPECT_EQ(logged[0].ParentPath.Read(), kLauncher);
  EXPECT_EQ(logged[0].CompanyName.Read(), "Maker of C:\\Tools\\App.exe");
  EXPECT_EQ(logged[0].FileDescription.Read(), "Tool");
  EXPECT_EQ(logged[0].Time.Hour, 17);
  ASSERT_EQ(info.Shown.size(), 1u);
  EXPECT_EQ(info.Shown[0].Mode, LogMode::UserAllow);
  EXPECT_EQ(info.Shown[0].ImagePath.Read(), kApp);

  EXPECT_FALSE(prompt.PromptOpen());
  EXPECT_FALSE(view.Loaded);
  EXPECT_EQ(queue.WorkedOffCalls, 1);
  EXPECT_TRUE(pump.Waits.empty());
}

TEST_F(PromptTest, EachActionWithAndWithoutTheParentTick) {
  struct Case {
    PromptOption option;
    bool killParent;
    std::vector<ProcessCall> calls;
    std::int32_t mode;
    std::int32_t detail;
  } cases[] = {
      {PromptOption::Allow, true, Released(700), 0, 0},  // a tick left over from before does nothing
      {PromptOption::Block, false, {Kill(700)}, 1, 0},
      {PromptOption::Block, true, {Kill(700), Kill(600)}, 1, 1},
      {PromptOption::Trust, true, Released(700), 2, kTrustProgram},
      {PromptOption::Ban, false, {Kill(700)}, 3, 0},
      {PromptOption::Ban, true, {Kill(700), Kill(600)}, 3, 1},
  };
  for (const auto& c : cases) {
    PromptRig t;
    t.Intercept(700, 600, kApp, kLauncher);
    t.processes.Calls.clear();
    t.Decide(c.option, c.killParent);
    EXPECT_EQ(t.processes.Calls, c.calls) << static_cast<int>(c.option) << c.killParent;
    ASSERT_EQ(t.Logged().size(), 1u);
    EXPECT_EQ(t.Logged()[0].Mode, static_cast<LogMode>(c.mode));
    EXPECT_EQ(t.Logged()[0].Detail, c.detail) << static_cast<int>(c.option) << c.killParent;
  }
}

TEST_F(PromptTest, ChoiceControlsFollowTheOptionAndKeepTheirValues) {
  Intercept(700, 600, kApp, kLauncher);
  prompt.ChooseTrustScope(kTrustBoth);
  prompt.SetKillParent(true);
  struct Case {
    PromptOption option;
    bool combo;
    bool check;
  } cases[] = {{PromptOption::Block, false, true},
               {PromptOption::Trust, true, false},
               {PromptOption::Ban, false, true},
               {PromptOption::Allow, false, false}};
  for (const auto& c : cases) {
    prompt.SelectOption(c.option);
    EXPECT_EQ(view.Choices, (PromptChoices{c.option, kTrustBoth, c.combo, true, c.check}));
  }
}

TEST_F(PromptTest, WithoutAParentTheParentBoxIsNeverOfferedAndALeftOverTickEndsNothingMore) {
  Intercept(700, 600, kApp, kLauncher);
  Intercept(701, 0, kApp, "(n/a)");
  Decide(PromptOption::Allow, true);  // the tick stays for the next process
  for (const PromptOption option : {PromptOption::Block, PromptOption::Ban}) {
    prompt.SelectOption(option);
    EXPECT_EQ(view.Choices, (PromptChoices{option, kTrustProgram, false, true, false}));
  }
  processes.Calls.clear();
  Decide(PromptOption::Block, true);
  EXPECT_EQ(processes.Calls, (std::vector<ProcessCall>{Kill(701)}));
  ASSERT_EQ(Logged().size(), 2u);
  EXPECT_EQ(Logged()[1].Detail, 0);  // no "其它-> 结束父程序进程" for a parent nobody ended
}

TEST_F(PromptTest, TrustStoresTheChosenKindsProgramFirstAndListsThemOnlyWhileTheManagerIsOpen) {
  struct Case {
    std::int32_t scope;
    bool managerOpen;
    std::vector<std::pair<std::string, std::int32_t>> stored;  // path, kind
  } cases[] = {
      {kTrustProgram, true, {{kApp, 0}}},
      {kTrustParent, true, {{kLauncher, 1}}},
      {kTrustBoth, true, {{kApp, 0}, {kLauncher, 1}}},
      {kTrustBoth, false, {{kApp, 0}, {kLauncher, 1}}},
  };
  for (const auto& c : cases) {
    PromptRig t;
    t.ruleManager.Open = c.managerOpen;
    t.Intercept(700, 600, kApp, kLauncher);
    t.Decide(PromptOption::Trust, false, c.scope);
    const auto rules = t.Rules();
    ASSERT_EQ(rules.size(), c.stored.size()) << c.scope;
    for (std::size_t i = 0; i < rules.size(); ++i) {
      EXPECT_EQ(rules[i].Path.Read(), c.stored[i].first);
      EXPECT_EQ(rules[i].Kind, c.stored[i].second);
      EXPECT_EQ(rules[i].Hash.Read(), GetFileMd5(t.files, c.stored[i].first));
    }
    EXPECT_EQ(t.ruleManager.Listed, c.managerOpen ? rules : std::vector<RuleRecord>{});
    EXPECT_EQ(t.Logged()[0].Detail, c.scope);
  }
}

TEST_F(PromptTest, TrustStoresTheHashesTheWatchJudgedNotTheFilesAsTheyAreAtTheClick) {
  struct Case {
    const char* what;
    std::int32_t scope;
    bool programUnread;                                        // empty when judged: the watch had no hash for it
    std::vector<std::pair<std::string, std::int32_t>> stored;  // path, kind
  } cases[] = {
      {"program", kTrustProgram, false, {{kApp, 0}}},
      {"parent", kTrustParent, false, {{kLauncher, 1}}},
      {"both", kTrustBoth, false, {{kApp, 0}, {kLauncher, 1}}},
      {"both, the program unread", kTrustBoth, true, {{kLauncher, 1}}},
      {"the program unread", kTrustProgram, true, {}},
  };
  for (const auto& c : cases) {
    PromptRig t;
    t.ruleManager.Open = true;
    if (c.programUnread) t.files.PutFile(kApp, "");
    t.Intercept(700, 600, kApp, kLauncher);
    const std::map<std::string, std::string> judged{{kApp, GetFileMd5(t.files, kApp)},
                                                    {kLauncher, GetFileMd5(t.files, kLauncher)}};
    // Both files are swapped while the prompt is open.
    t.files.PutFile(kApp, "another program");
    t.files.PutFile(kLauncher, "another launcher");
    t.processes.Calls.clear();
    t.Decide(PromptOption::Trust, false, c.scope);

    const auto rules = t.Rules();
    ASSERT_EQ(rules.size(), c.stored.size()) << c.what;
    for (std::size_t i = 0; i < rules.size(); ++i) {
      EXPECT_EQ(rules[i].Path.Read(), c.stored[i].first) << c.what;
      EXPECT_EQ(rules[i].Kind, c.stored[i].second) << c.what;
      EXPECT_EQ(rules[i].Hash.Read(), judged.at(c.stored[i].first)) << c.what;
    }
    EXPECT_EQ(t.ruleManager.Listed, rules) << c.what;
    // A rule left out for want of a hash is no failure to report; the
    // program runs as chosen and the decision is logged.
    EXPECT_TRUE(t.boxes.Calls.empty()) << c.what;
    EXPECT_EQ(t.processes.Calls, Released(700)) << c.what;
    EXPECT_EQ(t.Logged().at(0).Mode, LogMode::UserTrust) << c.what;
  }
}

TEST_F(PromptTest, TrustingTheSameProgramTwiceAppendsTwoEqualRules) {
  Intercept(700, 600, kApp, kLauncher);
  Intercept(701, 600, kApp, kLauncher);
  Decide(PromptOption::Trust);
  Decide(PromptOption::Trust);
  const auto rules = Rules();
  ASSERT_EQ(rules.size(), 2u);
  EXPECT_EQ(rules[0], rules[1]);
}

TEST_F(PromptTest, TrustWithTrustDatLockedRunsTheProgramSaysSoAndWritesNothing) {
  RuleRecord existing;
  existing.Path.Assign("C:\\Other\\tool.exe");
  existing.Hash.Assign("900150983CD24FB0D6963F7D28E17F72");
  ASSERT_TRUE(rules.AppendRule(existing));
  const std::string before = files.Contents(kTrustPath);
  Intercept(700, 600, kApp, kLauncher);
  processes.Calls.clear();
  // Another program holds Trust.dat open without sharing it.
  files.FailWhen = [](platform::fake::FileOperation operation, const std::string& path) {
    return operation == platform::fake::FileOperation::Open && path == kTrustPath;
  };
  Decide(PromptOption::Trust, false, kTrustBoth);
  EXPECT_EQ(processes.Calls, Released(700));
  ASSERT_EQ(boxes.Calls.size(), 1u);  // once, though neither rule was stored
  EXPECT_EQ(boxes.Calls[0].Text, "无法完成操作");
  EXPECT_EQ(boxes.Calls[0].Flags, platform::kMbIconWarning);
  files.FailWhen = nullptr;
  EXPECT_EQ(files.Contents(kTrustPath), before);
  ASSERT_EQ(Logged().size(), 1u);
  EXPECT_EQ(Logged()[0].Mode, LogMode::UserTrust);
  // Trust.dat free again: the next decision stores as usual.
  Intercept(701, 600, kApp, kLauncher);
  Decide(PromptOption::Trust);
  EXPECT_EQ(Rules().size(), 2u);
  EXPECT_EQ(boxes.Calls.size(), 1u);
  EXPECT_EQ(files.Contents(kTrustPath).substr(0, before.size()), before);
}

TEST_F(PromptTest, ADecisionAppliesWhileLogDatIsLockedAndTheNextIsLoggedNormally) {
  Intercept(700, 600, kApp, kLauncher);
  processes.Calls.clear();
  files.FailWhen = [](platform::fake::FileOperation operation, const std::string& path) {
    return operation == platform::fake::FileOperation::Open && path == kLogPath;
  };
  Decide(PromptOption::Block);
  EXPECT_EQ(processes.Calls, (std::vector<ProcessCall>{Kill(700)}));
  EXPECT_TRUE(Logged().empty());
  files.FailWhen = nullptr;
  Intercept(701, 600, kApp, kLauncher);
  Decide(PromptOption::Allow);
  ASSERT_EQ(Logged().size(), 1u);
  EXPECT_EQ(Logged()[0].Mode, LogMode::UserAllow);
  EXPECT_EQ(files.Contents(kLogPath).size(), kLogRecordSize);
}

TEST_F(PromptTest, BanPlacesTheMarkerThenStoresOneRecordWithoutHash) {
  ruleManager.Open = true;
  Intercept(700, 600, kApp, kLauncher);
  Decide(PromptOption::Ban);
  EXPECT_TRUE(files.HasDirectory("C:\\Tools\\App.exe.MANIFEST"));
  const auto rules = Rules();
  ASSERT_EQ(rules.size(), 1u);
  EXPECT_EQ(rules[0].Kind, 2);
  EXPECT_EQ(rules[0].Path.Read(), kApp);
  EXPECT_EQ(rules[0].Hash.Read(), "");
  EXPECT_EQ(ruleManager.Listed, rules);
  EXPECT_TRUE(boxes.Calls.empty());

  // The same path in other case: the marker stands, no second record, no second item.
  Intercept(701, 600, "c:\\tools\\app.exe", kLauncher);
  Decide(PromptOption::Ban);
  EXPECT_EQ(Rules().size(), 1u);
  EXPECT_EQ(ruleManager.Listed.size(), 1u);
  EXPECT_EQ(Logged()[1].Mode, LogMode::UserBan);
}

TEST_F(PromptTest, FailedBanMarkerWarnsStoresNothingAndStillLogsModeThree) {
  files.PutFile("C:\\Tools\\App.exe.manifest", "<assembly/>");  // a real manifest takes the name
  Intercept(700, 600, kApp, kLauncher);
  processes.Calls.clear();
  Decide(PromptOption::Ban);
  EXPECT_EQ(processes.Calls, (std::vector<ProcessCall>{Kill(700)}));
  ASSERT_EQ(boxes.Calls.size(), 1u);
  EXPECT_EQ(boxes.Calls[0].Text, "封禁失败");
  EXPECT_EQ(boxes.Calls[0].Owner, nullptr);
  EXPECT_EQ(boxes.Calls[0].Flags, platform::kMbIconWarning);
  EXPECT_TRUE(Rules().empty());
  ASSERT_EQ(Logged().size(), 1u);
  EXPECT_EQ(Logged()[0].Mode, LogMode::UserBan);
  ASSERT_EQ(info.Shown.size(), 1u);
  EXPECT_EQ(info.Shown[0].Mode, LogMode::UserBan);
}

TEST_F(PromptTest, LogAndPopUpFiltersForManualDecisions) {
  struct Case {
    bool logger;
    std::int32_t loggerType;
    bool showMessage;
    std::int32_t messageType;
    bool logged;
    bool shown;
  } cases[] = {
      {true, 0, true, 0, true, true},    {true, 1, true, 1, true, true},   {true, 2, true, 0, false, true},
      {false, 0, true, 2, false, false}, {true, 0, false, 0, true, false},
  };
  for (const auto& c : cases) {
    PromptRig t;
    t.settings.Logger = c.logger;
    t.settings.LoggerType = c.loggerType;
    t.settings.ShowMessage = c.showMessage;
    t.settings.MessageType = c.messageType;
    t.Intercept(700, 600, kApp, kLauncher);
    t.Decide(PromptOption::Block);
    EXPECT_EQ(t.Logged().size(), c.logged ? 1u : 0u) << c.loggerType << c.messageType;
    EXPECT_EQ(t.info.Shown.size(), c.shown ? 1u : 0u) << c.loggerType << c.messageType;
  }
}

TEST_F(PromptTest, SecondQueuedProcessFollowsAfterAHiddenPauseWithAllowSelectedAgain) {
  Intercept(700, 600, kApp, kLauncher);
  Intercept(710, 600, "C:\\Tools\\Other.exe", kLauncher);
  EXPECT_EQ(view.Details.Pid, "700");
  view.Events.clear();

  // During the pause the watch queues a third process and asks to show the
  // prompt; the user's click on the still-loaded window goes nowhere.
  bool paused = false;
  pump.DuringWait = [&](std::uint32_t) {
    if (std::exchange(paused, true)) return;
    Intercept(720, 600, "C:\\Tools\\Third.exe", kLauncher);
    prompt.Commit();
  };
  Decide(PromptOption::Block, true, kTrustBoth);
  pump.DuringWait = nullptr;
  EXPECT_EQ(pump.Waits, (std::vector<std::uint32_t>{200}));
  EXPECT_EQ(view.Events, (std::vector<std::string>{"hide", "details 710", "show"}));
  EXPECT_EQ(view.Choices, (PromptChoices{PromptOption::Allow, kTrustBoth, false, true, false}));
  EXPECT_EQ(prompt.Shown().Pid, 710u);
  EXPECT_EQ(Logged().size(), 1u);
  EXPECT_EQ(prompt.QueueIndex(), 2);

  Decide(PromptOption::Allow);
  EXPECT_EQ(prompt.Shown().Pid, 720u);
  Decide(PromptOption::Allow);
  EXPECT_FALSE(prompt.PromptOpen());
  EXPECT_EQ(Logged().size(), 3u);
}

TEST_F(PromptTest, ProcessQueuedAfterTheQueueWasErasedIsPresentedAtOnce) {
  Intercept(700, 600, kApp, kLauncher);
  Decide(PromptOption::Allow);
  EXPECT_EQ(queue.Queue.HighestIndex(), -1);

  Intercept(730, 600, "C:\\Tools\\Later.exe", kLauncher);
  EXPECT_TRUE(prompt.PromptOpen());
  EXPECT_EQ(view.Details.Pid, "730");
  EXPECT_EQ(prompt.QueueIndex(), 2);
  // A fresh window: "程序" and no tick, whatever was chosen before.
  EXPECT_EQ(view.Choices, (PromptChoices{PromptOption::Allow, kTrustProgram, false, false, false}));
}

TEST(PromptPositionTest, ByMonLocateAtEachOpeningUnlessDraggedUnderTheSameSetting) {
  // On a screen of 15360 x 11520 twips: MonLocate 0 is (9420, 5120), 1 is
  // (9420, 2835), 2 is (5010, 2835).
  enum class Do : std::uint8_t { Open, Close, Drag, Set };
  struct Step {
    Do what;
    std::int32_t value = 0;
  };
  constexpr Step kOpen{Do::Open}, kClose{Do::Close}, kDrag{Do::Drag};
  struct Case {
    const char* name;
    std::vector<Step> steps;  // from MonLocate 1; the last opening's place counts
    PromptPlace place;
  } cases[] = {
      {"never moved, setting changed", {kOpen, kClose, {Do::Set, 2}, kOpen}, {5010, 2835}},
      {"dragged", {kOpen, kDrag, kClose, kOpen}, {1200, 0}},
      {"dragged, then opened and closed unmoved", {kOpen, kDrag, kClose, kOpen, kClose, kOpen}, {1200, 0}},
      {"setting changed after a drag", {kOpen, kDrag, kClose, {Do::Set, 0}, kOpen}, {9420, 5120}},
      {"setting changed after a drag and back",
       {kOpen, kDrag, kClose, {Do::Set, 0}, kOpen, kClose, {Do::Set, 1}, kOpen},
       {9420, 2835}},
      {"setting changed while open after a drag", {kOpen, kDrag, {Do::Set, 2}, kClose, kOpen}, {5010, 2835}},
      {"dragged after the setting changed while open", {kOpen, {Do::Set, 2}, kDrag, kClose, kOpen}, {1200, 0}},
  };
  for (const auto& c : cases) {
    PromptRig t;
    t.settings.MonLocate = 1;
    std::uint32_t pid = 700;
    for (const Step& step : c.steps) {
      switch (step.what) {
        case Do::Open: t.Intercept(pid++, 600, kApp, kLauncher); break;
        case Do::Close: t.Decide(PromptOption::Allow); break;
        case Do::Drag:
          t.view.Position_ = {1200, 0};  // to the top edge: a 0 is a place too
          t.prompt.WindowDragged();
          break;
        case Do::Set: t.settings.MonLocate = step.value; break;
      }
    }
    EXPECT_EQ(t.view.Placed, c.place) << c.name;
  }
}

TEST_F(PromptTest, PidsThatNoLongerNameTheProcessesPresentedAreNotEnded) {
  Intercept(700, 600, kApp, kLauncher);
  // The launcher ended and its PID went to a process started after the app.
  processes.End(600);
  StartProgram(600, 4, "C:\\Windows\\notepad.exe");
  processes.Calls.clear();
  Decide(PromptOption::Block, true);
  EXPECT_EQ(processes.Calls, (std::vector<ProcessCall>{Kill(700)}));

  Intercept(701, 650, kApp, kLauncher);
  // The app itself was ended by someone else and its PID reused: the new
  // process is left alone; its parent, still the one recorded, is ended.
  processes.End(701);
  StartProgram(701, 4, "C:\\Windows\\notepad.exe");
  processes.Calls.clear();
  Decide(PromptOption::Ban, true);
  EXPECT_EQ(processes.Calls, (std::vector<ProcessCall>{Kill(650)}));
  EXPECT_TRUE(processes.Find(701)->Running());
  EXPECT_EQ(Logged()[1].Mode, LogMode::UserBan);

  Intercept(702, 650, kApp, kLauncher);
  // Ended by someone else, and its launcher's next child got the PID.
  processes.End(702);
  StartProgram(702, 650, kApp);
  processes.Calls.clear();
  Decide(PromptOption::Block);
  EXPECT_TRUE(processes.Calls.empty());
}

TEST_F(PromptTest, ABlockTheSystemRefusesIsLoggedAsFailedAndTheProgramRuns) {
  for (const PromptOption option : {PromptOption::Block, PromptOption::Ban}) {
    PromptRig t;
    t.Intercept(700, 600, kApp, kLauncher);
    t.processes.Find(700)->CanTerminate = false;
    t.Decide(option);
    ASSERT_NE(t.processes.Find(700), nullptr);
    EXPECT_TRUE(t.processes.Find(700)->Running());  // not left stuck
    EXPECT_EQ(t.held.Count(), 0u);
    ASSERT_EQ(t.Logged().size(), 1u);
    EXPECT_EQ(t.Logged()[0].Mode, option == PromptOption::Block ? LogMode::UserBlockFailed : LogMode::UserBanFailed);
    ASSERT_EQ(t.info.Shown.size(), 1u);
  }
}

TEST_F(PromptTest, SoundPlaysAtEachPresentationWhenSwitchedOn) {
  files.PutFile("C:\\Kavelin\\Kavelin.wav", "RIFF");
  Intercept(700, 600, kApp, kLauncher);
  EXPECT_TRUE(sound.Played.empty());
  Decide(PromptOption::Allow);
  settings.Sound = true;
  Intercept(701, 600, kApp, kLauncher);
  Intercept(702, 600, kApp, kLauncher);
  Decide(PromptOption::Allow);
  EXPECT_EQ(sound.Played, (std::vector<std::string>{"C:\\Kavelin\\Kavelin.wav", "C:\\Kavelin\\Kavelin.wav"}));
}

TEST_F(PromptTest, WindowThatCannotBeMadeLeavesTheProcessQueuedForTheNextAttempt) {
  view.CanLoad = false;
  Intercept(700, 600, kApp, kLauncher);
  EXPECT_FALSE(prompt.PromptOpen());
  EXPECT_EQ(prompt.QueueIndex(), 0);
  view.CanLoad = true;
  prompt.PresentQueue();
  EXPECT_EQ(view.Details.Pid, "700");
}

}  // namespace
}  // namespace kavelin::test
