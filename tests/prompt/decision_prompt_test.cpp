/*
 * Exercises the decision prompt through the PromptRig fixture: Intercept queues a held process and
 * presents it, Decide or SelectOption plus Commit applies the user's choice, and the outcome is
 * read back from the rig's fakes. Those fakes are the process table and its recorded calls, the
 * log and rule files, the info pop-ups, the message boxes, the sound player, the pump's waits and
 * the view's choices and placement. Failures are injected by making a file open fail through
 * Files.FailWhen, by clearing CanTerminate on a process or by clearing View.CanLoad. Tests that
 * loop over cases build a fresh PromptRig per case so no decision or setting carries over.
 */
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

// The program intercepted in most tests and the path recorded as its parent, whose PID is 600 in
// nearly every Intercept call.
constexpr const char* kApp = "C:\\Tools\\App.exe";
constexpr const char* kLauncher = "C:\\Tools\\Launcher.exe";

// Letting a held one-thread process run: Kavelin's part of its count, resumed.
std::vector<ProcessCall> Released(std::uint32_t pid) {
  // Resuming a held process is recorded as kMargin Resume calls for that PID and nothing else, so
  // any Terminate in the list fails the comparison.
  return std::vector<ProcessCall>(ThreadHold::kMargin, {Kind::Resume, pid});
}
// A Terminate call as the fake records it, with a trailing 0 field; compared by equality against
// Processes.Calls.
ProcessCall Kill(std::uint32_t pid) { return {Kind::Terminate, pid, 0}; }

TEST_F(PromptTest, SingleAllowResumesLogsModeZeroAndCloses) {
  Intercept(700, 600, kApp, kLauncher);
  EXPECT_TRUE(Prompt.PromptOpen());
  EXPECT_TRUE(View.Visible);
  EXPECT_TRUE(View.Topmost);
  // The last three fields are, in order, whether the trust-scope combo is enabled, the parent tick
  // and whether the parent box is offered, as the tests further down show; all start false for a
  // first opening.
  EXPECT_EQ(View.Choices, (PromptChoices{PromptOption::Allow, kTrustProgram, false, false, false}));
  EXPECT_EQ(Prompt.QueueIndex(), 1);

  // Drops the calls made while intercepting, so only the commit's own calls are compared.
  Processes.Calls.clear();
  Prompt.Commit();
  EXPECT_EQ(Processes.Calls, Released(700));
  EXPECT_TRUE(Processes.Find(700)->Running());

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
  ASSERT_EQ(Info.Shown.size(), 1u);
  EXPECT_EQ(Info.Shown[0].Mode, LogMode::UserAllow);
  EXPECT_EQ(Info.Shown[0].ImagePath.Read(), kApp);

  EXPECT_FALSE(Prompt.PromptOpen());
  EXPECT_FALSE(View.Loaded);
  EXPECT_EQ(Queue.HighestIndex(), -1);  // worked off: erased
  // No pause is taken when nothing else waits; with a second program queued the commit waits once
  // (see the test of the hidden pause).
  EXPECT_TRUE(Pump.Waits.empty());
}

// Mode is the log mode as a number (Allow 0, Block 1, Trust 2, Ban 3); Detail is 1 when the parent
// was ended and the chosen scope for Trust, so a tick under Allow or Trust adds no Kill(600) and
// no detail.
TEST_F(PromptTest, EachActionWithAndWithoutTheParentTick) {
  struct Case {
    PromptOption Option;
    bool KillParent;
    std::vector<ProcessCall> Calls;
    std::int32_t Mode;
    std::int32_t Detail;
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
    t.Processes.Calls.clear();
    t.Decide(c.Option, c.KillParent);
    EXPECT_EQ(t.Processes.Calls, c.Calls) << static_cast<int>(c.Option) << c.KillParent;
    ASSERT_EQ(t.Logged().size(), 1u);
    EXPECT_EQ(t.Logged()[0].Mode, static_cast<LogMode>(c.Mode));
    EXPECT_EQ(t.Logged()[0].Detail, c.Detail) << static_cast<int>(c.Option) << c.KillParent;
  }
}

// Selecting an option only enables or disables controls: the combo is enabled only for Trust and
// the parent box only for Block and Ban, while the scope and tick chosen once keep their values
// throughout.
TEST_F(PromptTest, ChoiceControlsFollowTheOptionAndKeepTheirValues) {
  Intercept(700, 600, kApp, kLauncher);
  Prompt.ChooseTrustScope(kTrustBoth);
  Prompt.SetKillParent(true);
  struct Case {
    PromptOption Option;
    bool Combo;
    bool Check;
  } cases[] = {{PromptOption::Block, false, true},
               {PromptOption::Trust, true, false},
               {PromptOption::Ban, false, true},
               {PromptOption::Allow, false, false}};
  for (const auto& c : cases) {
    Prompt.SelectOption(c.Option);
    EXPECT_EQ(View.Choices, (PromptChoices{c.Option, kTrustBoth, c.Combo, true, c.Check}));
  }
}

// Process 701 has parent PID 0 and no parent path, so the tick left set by 700's decision can end
// only 701 itself.
TEST_F(PromptTest, WithoutAParentTheParentBoxIsNeverOfferedAndALeftOverTickEndsNothingMore) {
  Intercept(700, 600, kApp, kLauncher);
  Intercept(701, 0, kApp, "(n/a)");
  Decide(PromptOption::Allow, true);  // the tick stays for the next process
  for (const PromptOption option : {PromptOption::Block, PromptOption::Ban}) {
    Prompt.SelectOption(option);
    EXPECT_EQ(View.Choices, (PromptChoices{option, kTrustProgram, false, true, false}));
  }
  Processes.Calls.clear();
  // Block with the tick still set: the call list holds only 701's Kill, since there is no parent
  // to end.
  Decide(PromptOption::Block, true);
  EXPECT_EQ(Processes.Calls, (std::vector<ProcessCall>{Kill(701)}));
  ASSERT_EQ(Logged().size(), 2u);
  EXPECT_EQ(Logged()[1].Detail, 0);  // no "其它-> 结束父程序进程" for a parent nobody ended
}

// Each Trust scope stores the program as kind 0 and the parent as kind 1, program first; the rule
// manager's list gets them only when it was open, but Trust.dat gets them either way.
TEST_F(PromptTest, TrustStoresTheChosenKindsProgramFirstAndListsThemOnlyWhileTheManagerIsOpen) {
  struct Case {
    std::int32_t Scope;
    bool ManagerOpen;
    std::vector<std::pair<std::string, std::int32_t>> Stored;  // path, kind
  } cases[] = {
      {kTrustProgram, true, {{kApp, 0}}},
      {kTrustParent, true, {{kLauncher, 1}}},
      {kTrustBoth, true, {{kApp, 0}, {kLauncher, 1}}},
      {kTrustBoth, false, {{kApp, 0}, {kLauncher, 1}}},
  };
  for (const auto& c : cases) {
    PromptRig t;
    // Set before Intercept so the manager counts as open for the whole decision.
    t.RuleManager.Open = c.ManagerOpen;
    t.Intercept(700, 600, kApp, kLauncher);
    t.Decide(PromptOption::Trust, false, c.Scope);
    const auto rules = t.Rules();
    ASSERT_EQ(rules.size(), c.Stored.size()) << c.Scope;
    for (std::size_t i = 0; i < rules.size(); ++i) {
      EXPECT_EQ(rules[i].Path.Read(), c.Stored[i].first);
      EXPECT_EQ(rules[i].Kind, c.Stored[i].second);
      // The stored hash is the MD5 of the file's contents as the rig's fake file system holds
      // them.
      EXPECT_EQ(rules[i].Hash.Read(), GetFileMd5(t.Files, c.Stored[i].first));
    }
    EXPECT_EQ(t.RuleManager.Listed, c.ManagerOpen ? rules : std::vector<RuleRecord>{});
    EXPECT_EQ(t.Logged()[0].Detail, c.Scope);
  }
}

// The hashes are taken when the process is judged at Intercept; swapping the files before the
// click must not change what the rule records.
TEST_F(PromptTest, TrustStoresTheHashesTheWatchJudgedNotTheFilesAsTheyAreAtTheClick) {
  struct Case {
    const char* What;
    std::int32_t Scope;
    bool ProgramUnread;                                        // empty when judged: the watch had no hash for it
    std::vector<std::pair<std::string, std::int32_t>> Stored;  // path, kind
  } cases[] = {
      {"program", kTrustProgram, false, {{kApp, 0}}},
      {"parent", kTrustParent, false, {{kLauncher, 1}}},
      {"both", kTrustBoth, false, {{kApp, 0}, {kLauncher, 1}}},
      {"both, the program unread", kTrustBoth, true, {{kLauncher, 1}}},
      {"the program unread", kTrustProgram, true, {}},
  };
  for (const auto& c : cases) {
    PromptRig t;
    t.RuleManager.Open = true;
    // Written before Intercept so the judgement reads the empty file.
    if (c.ProgramUnread) t.Files.PutFile(kApp, "");
    t.Intercept(700, 600, kApp, kLauncher);
    // Captured right after Intercept and before the swap, so these are the hashes the watch
    // judged; every Stored path is one of these two keys, so at() always finds it.
    const std::map<std::string, FileHashes> judged{{kApp, GetFileHashes(t.Files, kApp)},
                                                   {kLauncher, GetFileHashes(t.Files, kLauncher)}};
    // Both files are swapped while the prompt is open.
    t.Files.PutFile(kApp, "another program");
    t.Files.PutFile(kLauncher, "another launcher");
    t.Processes.Calls.clear();
    t.Decide(PromptOption::Trust, false, c.Scope);

    const auto rules = t.Rules();
    ASSERT_EQ(rules.size(), c.Stored.size()) << c.What;
    for (std::size_t i = 0; i < rules.size(); ++i) {
      EXPECT_EQ(rules[i].Path.Read(), c.Stored[i].first) << c.What;
      EXPECT_EQ(rules[i].Kind, c.Stored[i].second) << c.What;
      const FileHashes& hashes = judged.at(c.Stored[i].first);
      EXPECT_EQ(rules[i].Hash.Read(), hashes.Md5) << c.What;
      // Its SHA-256 beside it, of the same read: the one file the rule vouches for.
      EXPECT_EQ(t.RuleFile.Sha256Of(hashes.Md5), hashes.Sha256) << c.What;
    }
    EXPECT_EQ(t.RuleManager.Listed, rules) << c.What;
    // A rule left out for want of a hash is no failure to report; the
    // program runs as chosen and the decision is logged.
    EXPECT_TRUE(t.Boxes.Calls.empty()) << c.What;
    EXPECT_EQ(t.Processes.Calls, Released(700)) << c.What;
    EXPECT_EQ(t.Logged().at(0).Mode, LogMode::UserTrust) << c.What;
  }
}

// Trust appends without looking for an equal rule, unlike Ban, which does not store a second
// record for the same path.
TEST_F(PromptTest, TrustingTheSameProgramTwiceAppendsTwoEqualRules) {
  Intercept(700, 600, kApp, kLauncher);
  Intercept(701, 600, kApp, kLauncher);
  Decide(PromptOption::Trust);
  Decide(PromptOption::Trust);
  const auto rules = Rules();
  ASSERT_EQ(rules.size(), 2u);
  EXPECT_EQ(rules[0], rules[1]);
}

// A rule stored beforehand gives Trust.dat contents to compare against, so writing nothing can be
// told from rewriting the same bytes.
TEST_F(PromptTest, TrustWithTrustDatLockedRunsTheProgramSaysSoAndWritesNothing) {
  RuleRecord existing;
  existing.Path.Assign("C:\\Other\\tool.exe");
  existing.Hash.Assign("900150983CD24FB0D6963F7D28E17F72");
  ASSERT_TRUE(RuleFile.AppendRule(existing));
  const std::string before = Files.Contents(kTrustPath);
  Intercept(700, 600, kApp, kLauncher);
  Processes.Calls.clear();
  // Another program holds Trust.dat open without sharing it.
  Files.FailWhen = [](platform::fake::FileOperation operation, const std::string& path) {
    return operation == platform::fake::FileOperation::Open && path == kTrustPath;
  };
  Decide(PromptOption::Trust, false, kTrustBoth);
  EXPECT_EQ(Processes.Calls, Released(700));
  ASSERT_EQ(Boxes.Calls.size(), 1u);  // once, though neither rule was stored
  EXPECT_EQ(Boxes.Calls[0].Text, "无法完成操作");
  EXPECT_EQ(Boxes.Calls[0].Flags, platform::kMbIconWarning);
  Files.FailWhen = nullptr;
  // Read only after FailWhen is cleared, since reading while it is set would hit the injected
  // failure.
  EXPECT_EQ(Files.Contents(kTrustPath), before);
  ASSERT_EQ(Logged().size(), 1u);
  EXPECT_EQ(Logged()[0].Mode, LogMode::UserTrust);
  // Trust.dat free again: the next decision stores as usual.
  Intercept(701, 600, kApp, kLauncher);
  Decide(PromptOption::Trust);
  // The earlier rule plus one new one, the default scope storing only the program.
  EXPECT_EQ(Rules().size(), 2u);
  EXPECT_EQ(Boxes.Calls.size(), 1u);
  // The old bytes stay as a prefix, so the new rule is appended after them rather than rewriting
  // the file.
  EXPECT_EQ(Files.Contents(kTrustPath).substr(0, before.size()), before);
}

// Log.dat held by another program: the decision applies at once, and its
// record is written, before the next one, once the file is free.
TEST_F(PromptTest, ADecisionAppliesWhileLogDatIsLockedAndIsLoggedBeforeTheNext) {
  Intercept(700, 600, kApp, kLauncher);
  Processes.Calls.clear();
  Files.FailWhen = [](platform::fake::FileOperation operation, const std::string& path) {
    return operation == platform::fake::FileOperation::Open && path == kLogPath;
  };
  // The kill happens while the log cannot be opened; the record is kept and written ahead of the
  // next decision's record.
  Decide(PromptOption::Block);
  EXPECT_EQ(Processes.Calls, (std::vector<ProcessCall>{Kill(700)}));
  EXPECT_TRUE(Logged().empty());
  Files.FailWhen = nullptr;
  Intercept(701, 600, kApp, kLauncher);
  Decide(PromptOption::Allow);
  ASSERT_EQ(Logged().size(), 2u);
  EXPECT_EQ(Logged()[0].Mode, LogMode::UserBlock);
  EXPECT_EQ(Logged()[1].Mode, LogMode::UserAllow);
}

// Ban creates a directory named after the program with .MANIFEST appended and stores a kind 2
// record with an empty hash.
TEST_F(PromptTest, BanPlacesTheMarkerThenStoresOneRecordWithoutHash) {
  RuleManager.Open = true;
  Intercept(700, 600, kApp, kLauncher);
  Decide(PromptOption::Ban);
  EXPECT_TRUE(Files.HasDirectory("C:\\Tools\\App.exe.MANIFEST"));
  const auto rules = Rules();
  ASSERT_EQ(rules.size(), 1u);
  EXPECT_EQ(rules[0].Kind, 2);
  EXPECT_EQ(rules[0].Path.Read(), kApp);
  EXPECT_EQ(rules[0].Hash.Read(), "");
  EXPECT_EQ(RuleManager.Listed, rules);
  EXPECT_TRUE(Boxes.Calls.empty());

  // The same path in other case: the marker stands, no second record, no second item.
  Intercept(701, 600, "c:\\tools\\app.exe", kLauncher);
  Decide(PromptOption::Ban);
  // The path differs only in case, yet the count stays at one, so the existing marker or record is
  // matched without regard to case.
  EXPECT_EQ(Rules().size(), 1u);
  EXPECT_EQ(RuleManager.Listed.size(), 1u);
  EXPECT_EQ(Logged()[1].Mode, LogMode::UserBan);
}

// With the marker's name taken by a file, the ban still ends the program and logs and shows
// UserBan, but warns with a box that has no owner and stores no rule.
TEST_F(PromptTest, FailedBanMarkerWarnsStoresNothingAndStillLogsModeThree) {
  Files.PutFile("C:\\Tools\\App.exe.manifest", "<assembly/>");  // a real manifest takes the name
  Intercept(700, 600, kApp, kLauncher);
  Processes.Calls.clear();
  Decide(PromptOption::Ban);
  EXPECT_EQ(Processes.Calls, (std::vector<ProcessCall>{Kill(700)}));
  ASSERT_EQ(Boxes.Calls.size(), 1u);
  EXPECT_EQ(Boxes.Calls[0].Text, "封禁失败");
  EXPECT_EQ(Boxes.Calls[0].Owner, nullptr);
  EXPECT_EQ(Boxes.Calls[0].Flags, platform::kMbIconWarning);
  EXPECT_TRUE(Rules().empty());
  ASSERT_EQ(Logged().size(), 1u);
  EXPECT_EQ(Logged()[0].Mode, LogMode::UserBan);
  ASSERT_EQ(Info.Shown.size(), 1u);
  EXPECT_EQ(Info.Shown[0].Mode, LogMode::UserBan);
}

// For a Block decision, LoggerType and MessageType 0 and 1 let the record or pop-up through and 2
// does not; with Logger or ShowMessage off nothing is logged or shown, whatever the type.
TEST_F(PromptTest, LogAndPopUpFiltersForManualDecisions) {
  struct Case {
    bool Logger;
    std::int32_t LoggerType;
    bool ShowMessage;
    std::int32_t MessageType;
    bool Logged;
    bool Shown;
  } cases[] = {
      {true, 0, true, 0, true, true},    {true, 1, true, 1, true, true},   {true, 2, true, 0, false, true},
      {false, 0, true, 2, false, false}, {true, 0, false, 0, true, false},
  };
  for (const auto& c : cases) {
    PromptRig t;
    t.UserSettings.Logger = c.Logger;
    t.UserSettings.LoggerType = c.LoggerType;
    t.UserSettings.ShowMessage = c.ShowMessage;
    t.UserSettings.MessageType = c.MessageType;
    t.Intercept(700, 600, kApp, kLauncher);
    t.Decide(PromptOption::Block);
    EXPECT_EQ(t.Logged().size(), c.Logged ? 1u : 0u) << c.LoggerType << c.MessageType;
    EXPECT_EQ(t.Info.Shown.size(), c.Shown ? 1u : 0u) << c.LoggerType << c.MessageType;
  }
}

// After a decision with another program queued, the prompt hides, waits 200, loads the next
// program's details and shows again; Allow is selected afresh while the scope and tick carry over.
TEST_F(PromptTest, SecondQueuedProcessFollowsAfterAHiddenPauseWithAllowSelectedAgain) {
  Intercept(700, 600, kApp, kLauncher);
  Intercept(710, 600, "C:\\Tools\\Other.exe", kLauncher);
  EXPECT_EQ(View.Details.Pid, "700");
  View.Events.clear();

  // During the pause the watch queues a third process and asks to show the
  // prompt; the user's click on the still-loaded window goes nowhere.
  bool paused = false;
  Pump.DuringWait = [&](std::uint32_t) {
    // std::exchange sets paused and returns its old value, so only the first wait queues a third
    // process and clicks.
    if (std::exchange(paused, true)) return;
    Intercept(720, 600, "C:\\Tools\\Third.exe", kLauncher);
    // A commit during the pause decides nothing: only 700's record exists afterwards.
    Prompt.Commit();
  };
  Decide(PromptOption::Block, true, kTrustBoth);
  Pump.DuringWait = nullptr;
  EXPECT_EQ(Pump.Waits, (std::vector<std::uint32_t>{200}));
  EXPECT_EQ(View.Events, (std::vector<std::string>{"hide", "details 710", "show"}));
  PromptChoices expected{PromptOption::Allow, kTrustBoth, false, true, false};
  expected.Waiting = 1;  // the third, queued during the pause
  EXPECT_EQ(View.Choices, expected);
  EXPECT_EQ(Prompt.Shown().Pid, 710u);
  EXPECT_EQ(Logged().size(), 1u);
  // Presenting 710 advanced the index from 1 to 2.
  EXPECT_EQ(Prompt.QueueIndex(), 2);

  Decide(PromptOption::Allow);
  EXPECT_EQ(Prompt.Shown().Pid, 720u);
  Decide(PromptOption::Allow);
  EXPECT_FALSE(Prompt.PromptOpen());
  EXPECT_EQ(Logged().size(), 3u);
}

// Once the queue is erased, a new intercept opens the prompt at once with a fresh window instead
// of waiting for anything.
TEST_F(PromptTest, ProcessQueuedAfterTheQueueWasErasedIsPresentedAtOnce) {
  Intercept(700, 600, kApp, kLauncher);
  Decide(PromptOption::Allow);
  EXPECT_EQ(Queue.HighestIndex(), -1);

  Intercept(730, 600, "C:\\Tools\\Later.exe", kLauncher);
  EXPECT_TRUE(Prompt.PromptOpen());
  EXPECT_EQ(View.Details.Pid, "730");
  // The index reads 2 here although the queue was erased, where the very first opening read 1.
  EXPECT_EQ(Prompt.QueueIndex(), 2);
  // A fresh window: "程序" and no tick, whatever was chosen before.
  EXPECT_EQ(View.Choices, (PromptChoices{PromptOption::Allow, kTrustProgram, false, false, false}));
}

// A process ended before its decision (its launcher kept letting it run):
// on screen, the next takes its place without a record of the prompt's; in
// the queue, it is never presented; the last one withdrawn closes the prompt.
TEST_F(PromptTest, AWithdrawnProcessIsLeftOnScreenOrInTheQueueWithoutARecord) {
  // Withdrawing the program on screen presents the next at once; withdrawing a queued one removes
  // it before it is shown; an unknown hold changes nothing; none of these is logged.
  Intercept(700, 600, kApp, kLauncher);
  Intercept(710, 600, "C:\\Tools\\Other.exe", kLauncher);
  Intercept(720, 600, "C:\\Tools\\Third.exe", kLauncher);
  Prompt.Withdraw(Prompt.Shown().Hold);
  EXPECT_EQ(Prompt.Shown().Pid, 710u);
  Prompt.Withdraw(Queue.Entry(2).Hold);  // 720, not presented yet
  Prompt.Withdraw(12345);                // no hold of the prompt's: nothing
  EXPECT_EQ(Prompt.Shown().Pid, 710u);
  Decide(PromptOption::Allow);
  EXPECT_FALSE(Prompt.PromptOpen());
  ASSERT_EQ(Logged().size(), 1u);
  EXPECT_EQ(Logged()[0].ImagePath.Read(), "C:\\Tools\\Other.exe");

  Intercept(730, 600, "C:\\Tools\\Later.exe", kLauncher);
  // With nothing else queued, withdrawing the only program closes the prompt without a record.
  Prompt.Withdraw(Prompt.Shown().Hold);
  EXPECT_FALSE(Prompt.PromptOpen());
  EXPECT_EQ(Logged().size(), 1u);
}

// A drag keeps its place for later openings until MonLocate changes; whichever came last of a drag
// and a setting change decides where the next opening goes, even when the change came while the
// prompt was open.
TEST(PromptPositionTest, ByMonLocateAtEachOpeningUnlessDraggedUnderTheSameSetting) {
  // On a screen of 15360 x 11520 twips: MonLocate 0 is (9420, 5120), 1 is
  // (9420, 2835), 2 is (5010, 2835).
  enum class Do : std::uint8_t { Open, Close, Drag, Set };
  struct Step {
    Do What;
    std::int32_t Value = 0;
  };
  constexpr Step kOpen{Do::Open}, kClose{Do::Close}, kDrag{Do::Drag};
  struct Case {
    const char* Name;
    std::vector<Step> Steps;  // from MonLocate 1; the last opening's place counts
    PromptPlace Place;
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
    // Every case starts from MonLocate 1, so an unmoved first opening lands at (9420, 2835).
    t.UserSettings.MonLocate = 1;
    std::uint32_t pid = 700;
    for (const Step& step : c.Steps) {
      switch (step.What) {
        case Do::Open: t.Intercept(pid++, 600, kApp, kLauncher); break;
        // Closing is an Allow decision, the only program queued, so the prompt closes and the next
        // Open presents afresh.
        case Do::Close: t.Decide(PromptOption::Allow); break;
        case Do::Drag:
          t.View.Location = {1200, 0};  // to the top edge: a 0 is a place too
          t.Prompt.WindowDragged();
          break;
        case Do::Set: t.UserSettings.MonLocate = step.Value; break;
      }
    }
    // Placed is where the last opening put the window, not where it was dragged to.
    EXPECT_EQ(t.View.Placed, c.Place) << c.Name;
  }
}

// Before ending anything, the prompt checks that each PID still names the process it presented or
// its recorded parent; a PID now held by another process is skipped.
TEST_F(PromptTest, PidsThatNoLongerNameTheProcessesPresentedAreNotEnded) {
  Intercept(700, 600, kApp, kLauncher);
  // The launcher ended and its PID went to a process started after the app.
  Processes.End(600);
  // A new process under PID 600, with parent 4 and another program, stands in for the launcher
  // that ended.
  StartProgram(600, 4, "C:\\Windows\\notepad.exe");
  Processes.Calls.clear();
  Decide(PromptOption::Block, true);
  EXPECT_EQ(Processes.Calls, (std::vector<ProcessCall>{Kill(700)}));

  Intercept(701, 650, kApp, kLauncher);
  // The app itself was ended by someone else and its PID reused: the new
  // process is left alone; its parent, still the one recorded, is ended.
  Processes.End(701);
  StartProgram(701, 4, "C:\\Windows\\notepad.exe");
  Processes.Calls.clear();
  Decide(PromptOption::Ban, true);
  // Only the recorded parent 650 is ended; the reused 701 is left running, and the ban is still
  // logged.
  EXPECT_EQ(Processes.Calls, (std::vector<ProcessCall>{Kill(650)}));
  EXPECT_TRUE(Processes.Find(701)->Running());
  EXPECT_EQ(Logged()[1].Mode, LogMode::UserBan);

  Intercept(702, 650, kApp, kLauncher);
  // Ended by someone else, and its launcher's next child got the PID.
  Processes.End(702);
  // Same PID, same parent and same program, yet nothing is ended, so a matching path and parent
  // alone do not identify the process presented.
  StartProgram(702, 650, kApp);
  Processes.Calls.clear();
  Decide(PromptOption::Block);
  EXPECT_TRUE(Processes.Calls.empty());
}

// When the system refuses to end it, the process is resumed rather than left held, the hold count
// returns to 0, and the record says the block or ban failed.
TEST_F(PromptTest, ABlockTheSystemRefusesIsLoggedAsFailedAndTheProgramRuns) {
  for (const PromptOption option : {PromptOption::Block, PromptOption::Ban}) {
    PromptRig t;
    t.Intercept(700, 600, kApp, kLauncher);
    t.Processes.Find(700)->CanTerminate = false;
    t.Decide(option);
    ASSERT_NE(t.Processes.Find(700), nullptr);
    EXPECT_TRUE(t.Processes.Find(700)->Running());  // not left stuck
    EXPECT_EQ(t.Held.Count(), 0u);
    ASSERT_EQ(t.Logged().size(), 1u);
    EXPECT_EQ(t.Logged()[0].Mode, option == PromptOption::Block ? LogMode::UserBlockFailed : LogMode::UserBanFailed);
    ASSERT_EQ(t.Info.Shown.size(), 1u);
  }
}

// Sound is read at each presentation: off when 700 was shown, then on for 701 and 702, giving two
// plays of the same file.
TEST_F(PromptTest, SoundPlaysAtEachPresentationWhenSwitchedOn) {
  Files.PutFile("C:\\Kavelin\\Kavelin.wav", "RIFF");
  Intercept(700, 600, kApp, kLauncher);
  EXPECT_TRUE(Sound.Played.empty());
  Decide(PromptOption::Allow);
  UserSettings.Sound = true;
  Intercept(701, 600, kApp, kLauncher);
  Intercept(702, 600, kApp, kLauncher);
  Decide(PromptOption::Allow);
  EXPECT_EQ(Sound.Played, (std::vector<std::string>{"C:\\Kavelin\\Kavelin.wav", "C:\\Kavelin\\Kavelin.wav"}));
}

// A window that cannot be loaded leaves the prompt closed with index 0 and the process still
// queued, so a later PresentQueue shows it.
TEST_F(PromptTest, WindowThatCannotBeMadeLeavesTheProcessQueuedForTheNextAttempt) {
  View.CanLoad = false;
  Intercept(700, 600, kApp, kLauncher);
  EXPECT_FALSE(Prompt.PromptOpen());
  EXPECT_EQ(Prompt.QueueIndex(), 0);
  View.CanLoad = true;
  Prompt.PresentQueue();
  EXPECT_EQ(View.Details.Pid, "700");
}

}  // namespace
}  // namespace kavelin::test
