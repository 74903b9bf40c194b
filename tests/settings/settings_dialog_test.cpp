/*
 * Tests the settings dialog against fakes for the registry, module path, task scheduler, message
 * boxes, path security, install folder and hand-over, with a recording profile in place of
 * Set.ini. Each test opens a SettingsDialog over the fixture's Settings, then clicks boxes and
 * option buttons. It then calls Ok or lets the dialog go, and checks the Settings, the ordered
 * Set.ini writes, the autostart registration and the boxes shown. InstallTest runs elevated from a
 * folder that fails the path check, where ticking autostart offers an install for all users. The
 * last tests cover policy-set values, which stay fixed and are kept out of Set.ini.
 */
#include "settings/settings_dialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/fake/fake_message_boxes.h"
#include "platform/fake/fake_module_info.h"
#include "platform/fake/fake_path_security.h"
#include "platform/fake/fake_registry.h"
#include "platform/fake/fake_task_scheduler.h"
#include "settings/autostart.h"

namespace kavelin::settings {
namespace {

// The fake module reports this path, and the dialog gets its folder as the program directory, so
// writes go to C:\Kavelin\Set.ini.
constexpr const char* kExe = "C:\\Kavelin\\Kavelin.exe";

// Set.ini as a list of writes, in order.
class RecordingProfile final : public platform::ProfileFile {
 public:
  std::int32_t ReadInt(const std::string&, const std::string&, std::int32_t defaultValue,
                       const std::string&) noexcept override {
    // Every read gives the caller's default, so nothing read through this profile differs from the
    // built-in defaults.
    return defaultValue;
  }
  bool WriteString(const std::string& section, const std::string& key, const std::string& value,
                   const std::string& path) noexcept override {
    // Kept as "path [section] key=value" in call order, the form the expected lists use.
    Writes.push_back(path + " [" + section + "] " + key + "=" + value);
    return true;
  }
  std::vector<std::string> Writes;
};

// Close counts calls, so a test can tell a close of a visible pop-up from no close at all.
class FakePopup final : public InfoPopupSwitch {
 public:
  bool InfoVisible() const noexcept override { return Visible; }
  void Close() noexcept override {
    Visible = false;
    ++Closed;
  }
  bool Visible = false;
  int Closed = 0;
};

class RecordingHandOver final : public HandOverToCopy {
 public:
  // Free decides whether MayEnd lets the running program end. EndAndStart only records the path,
  // so no process ends in a test.
  bool MayEnd() noexcept override { return Free; }
  void EndAndStart(const std::string& exePath) noexcept override { Started.push_back(exePath); }
  bool Free = true;
  std::vector<std::string> Started;
};

// The fakes live as long as the test, so registry values, tasks, box calls and writes carry over
// from one Open to the next.
struct SettingsDialogTest : ::testing::Test {
  platform::fake::FakeRegistry Registry;
  platform::fake::FakeModuleInfo Module;
  platform::fake::FakeTaskScheduler Tasks;
  RecordingProfile Profile;
  platform::fake::FakeMessageBoxes Boxes;
  FakePopup Popup;
  platform::fake::FakePathSecurityReader Paths;
  platform::fake::FakeInstallFolder Install;
  RecordingHandOver HandOver;
  Settings UserSettings;
  bool Elevated = false;

  void SetUp() override {
    Module.ExecutablePath = kExe;
    // An admin-only chain passes the path check, so by default ticking autostart registers
    // directly with no install offer.
    Paths.Paths[kExe] = platform::fake::FakePathSecurityReader::AdminOnly();
  }
  // Unelevated unless a test says: the Run value is what it can write.
  AutostartPlaces Places() { return {Registry, Module, Tasks, Paths, Elevated, "PC\\user"}; }
  SettingsDialog Open() {
    // A new dialog each call, over the same UserSettings, which the tests read after Ok to see
    // what it stored.
    return SettingsDialog({Places(), Profile, Boxes, Popup, Install, HandOver}, UserSettings, "C:\\Kavelin");
  }
  // Reads through the same places the dialog wrote to, with Elevated as it stands at the call.
  [[nodiscard]] bool Registered() { return AutoStartupRegistered(Places()); }
};

TEST_F(SettingsDialogTest, ControlsShowEachSettingAndGroupsFollowTheirCheckBoxes) {
  struct Case {
    const char* What;
    void (*Change)(Settings&);
    SettingsChoices Expected;
  };
  // Defaults: logging and pop-ups on for all decisions, the rest off.
  const SettingsChoices defaults{.Record = true, .ShowMsg = true};
  const Case cases[] = {
      {"defaults", [](Settings&) {}, defaults},
      {"Logger off", [](Settings& s) { s.Logger = false; }, {.ShowMsg = true}},
      {"ShowMessage off", [](Settings& s) { s.ShowMessage = false; }, {.Record = true}},
      {"Sound", [](Settings& s) { s.Sound = true; }, {.Record = true, .ShowMsg = true, .Sound = true}},
      {"Minimize", [](Settings& s) { s.Minimize = true; }, {.Record = true, .ShowMsg = true, .MinRun = true}},
      {"AutoStartup",
       [](Settings& s) { s.AutoStartup = true; },
       {.Record = true, .ShowMsg = true, .AutoStartup = true}},
      {"types 1, 2, 1",
       [](Settings& s) { s.LoggerType = 1, s.MessageType = 2, s.MonLocate = 1; },
       {.Record = true, .ShowMsg = true, .LogType = 1, .MsgType = 2, .Pos = 1}},
      {"Logger off keeps its type",
       [](Settings& s) { s.Logger = false, s.LoggerType = 2; },
       {.ShowMsg = true, .LogType = 2}},
      {"out of range selects button 0", [](Settings& s) { s.LoggerType = 7, s.MessageType = -1, s.MonLocate = 3; },
       defaults},
  };
  for (const auto& c : cases) {
    // Reset per case, so each Change starts from defaults. The last case shows 7, -1 and 3 all
    // selecting button 0.
    UserSettings = Settings{};
    c.Change(UserSettings);
    EXPECT_EQ(InitConfig(UserSettings), c.Expected) << c.What;
  }

  UserSettings = Settings{};
  UserSettings.Logger = false;
  auto dialog = Open();
  EXPECT_FALSE(dialog.Choices().LogTypeEnabled());
  EXPECT_TRUE(dialog.Choices().MsgTypeEnabled());
  // The type group's enabling follows the click at once, before any Ok.
  dialog.ClickCheck(CheckBox::Record);  // enabled at once
  EXPECT_TRUE(dialog.Choices().LogTypeEnabled());
  dialog.ClickCheck(CheckBox::ShowMsg);
  EXPECT_FALSE(dialog.Choices().MsgTypeEnabled());
}

TEST_F(SettingsDialogTest, OkStoresEveryControlAndWritesSetIniAtOnce) {
  // 7 has no button, so the dialog shows button 0, and Ok stores that 0.
  UserSettings.LoggerType = 7;
  auto dialog = Open();
  // From defaults, this turns Record and ShowMsg off and Sound and MinRun on.
  for (auto box : {CheckBox::Record, CheckBox::ShowMsg, CheckBox::Sound, CheckBox::MinRun}) dialog.ClickCheck(box);
  dialog.SelectOption(OptionGroup::MsgType, 1);
  dialog.SelectOption(OptionGroup::Pos, 2);
  // Button 3 does not exist, so this select is ignored and Pos stays 2.
  dialog.SelectOption(OptionGroup::Pos, 3);  // no such button
  dialog.Ok(nullptr);

  Settings expected;
  expected.Logger = false;
  expected.LoggerType = 0;  // 7 showed as button 0, and that is stored
  expected.ShowMessage = false;
  expected.MessageType = 1;
  expected.Sound = true;
  expected.Minimize = true;
  expected.MonLocate = 2;
  EXPECT_EQ(UserSettings, expected);
  // The same keys, in the same order, as at the exit.
  const std::string ini = "C:\\Kavelin\\Set.ini [Set] ";
  // Ten keys in a fixed order, including Protect and LargeShow, which this dialog has no control
  // for and which are written from the Settings as they stand.
  const std::vector<std::string> written = {
      ini + "Protect=1", ini + "Logger=0",   ini + "LoggerType=0",  ini + "ShowMessage=0", ini + "MessageType=1",
      ini + "Sound=1",   ini + "Minimize=1", ini + "AutoStartup=0", ini + "MonLocate=2",   ini + "LargeShow=0"};
  EXPECT_EQ(Profile.Writes, written);
  // A plain Ok with autostart unchanged shows no box.
  EXPECT_TRUE(Boxes.Calls.empty());
}

TEST_F(SettingsDialogTest, LeavingWithoutOkChangesNothing) {
  {
    auto dialog = Open();
    for (auto box : {CheckBox::Record, CheckBox::ShowMsg, CheckBox::Sound, CheckBox::MinRun, CheckBox::AutoStartup}) {
      dialog.ClickCheck(box);
    }
    dialog.SelectOption(OptionGroup::LogType, 2);
    dialog.SelectOption(OptionGroup::MsgType, 2);
    dialog.SelectOption(OptionGroup::Pos, 1);
  }
  // The dialog is destroyed at the block's end without Ok, and UserSettings is still the default.
  EXPECT_EQ(UserSettings, Settings{});
  EXPECT_TRUE(Profile.Writes.empty());
  // Null means no Run key values exist at all under LocalMachine.
  EXPECT_EQ(Registry.ValuesOf(platform::RegistryRoot::LocalMachine, kRunKeyPath), nullptr);
}

TEST_F(SettingsDialogTest, OkWritesOrDeletesTheAutostartEntryEveryTime) {
  auto on = Open();
  on.ClickCheck(CheckBox::AutoStartup);
  on.Ok(nullptr);
  EXPECT_TRUE(UserSettings.AutoStartup);
  EXPECT_TRUE(Registered());

  // Deleted behind Kavelin's back: OK without a change writes it again.
  auto key = std::unique_ptr<platform::RegistryKey>();
  // Removes the Run value directly in the fake registry, outside the dialog.
  ASSERT_EQ(Registry.OpenKey(platform::RegistryRoot::LocalMachine, kRunKeyPath, key), platform::kRegistrySuccess);
  ASSERT_EQ(key->DeleteValue("Kavelin"), platform::kRegistrySuccess);
  Open().Ok(nullptr);
  EXPECT_TRUE(Registered());

  auto off = Open();
  off.ClickCheck(CheckBox::AutoStartup);
  off.Ok(nullptr);
  EXPECT_FALSE(UserSettings.AutoStartup);
  EXPECT_FALSE(Registered());
  // Off again: deleting what is not there fails, but is what was asked.
  Open().Ok(nullptr);
  EXPECT_FALSE(UserSettings.AutoStartup);
  // The failed delete of an absent value raises no warning.
  EXPECT_TRUE(Boxes.Calls.empty());
}

TEST_F(SettingsDialogTest, FailedAutostartChangeKeepsWhatIsRegisteredAndWarns) {
  struct Case {
    const char* What;
    bool RegisteredBefore;
    bool Ticked;
    bool Expected;
  };
  const Case cases[] = {
      {"switching on without the right", false, true, false},
      {"switching off without the right", true, false, true},
  };
  for (const auto& c : cases) {
    // Writes are allowed while the registration is put in the case's start state. They are then
    // denied, so the dialog's own change fails.
    Registry.DenyWrites = false;
    (void)SetAutoStartup(Places(), c.RegisteredBefore);
    Registry.DenyWrites = true;
    Boxes.Calls.clear();
    UserSettings.AutoStartup = c.RegisteredBefore;
    auto dialog = Open();
    if (c.Ticked != c.RegisteredBefore) dialog.ClickCheck(CheckBox::AutoStartup);
    int owner = 0;
    // The owner's address must reach the warning box as its owner.
    dialog.Ok(&owner);
    EXPECT_EQ(UserSettings.AutoStartup, c.Expected) << c.What;
    ASSERT_EQ(Boxes.Calls.size(), 1u) << c.What;
    EXPECT_EQ(Boxes.Calls[0].Text, kAutoStartupFailedText);
    EXPECT_EQ(Boxes.Calls[0].Flags, platform::kMbIconWarning);
    EXPECT_EQ(Boxes.Calls[0].Owner, &owner);
    // The eighth write, at index 7, is AutoStartup in the fixed key order. It stores what stays
    // registered, not what was ticked.
    EXPECT_EQ(Profile.Writes.at(7).substr(Profile.Writes.at(7).find("Auto")),
              std::string("AutoStartup=") + (c.Expected ? "1" : "0"));
    Profile.Writes.clear();
  }
}

// Elevated, from a folder users can write to.
struct InstallTest : SettingsDialogTest {
  void SetUp() override {
    SettingsDialogTest::SetUp();
    Elevated = true;
    // The extra allow entry for Other on Chain[1] makes kExe fail the path check that the
    // admin-only chain passes.
    Paths.Paths[kExe].Chain[1].Allowed.push_back({platform::Trustee::Other, 0x0013'01BF});
    // The files the fake install folder sees as present, which Yes then copies.
    Install.Existing = {kExe, "C:\\Kavelin\\Trust.dat", "C:\\Kavelin\\Set.ini", "C:\\Kavelin\\Log.dat"};
  }
  // Ticks the box and answers the offer.
  void TickAndAnswer(int answer) {
    // The first box shown, the install offer, gets this answer.
    Boxes.Answers = {answer};
    auto dialog = Open();
    dialog.ClickCheck(CheckBox::AutoStartup);
    dialog.Ok(nullptr);
  }
  static constexpr const char* kFolder = "C:\\Program Files\\Kavelin";
  static constexpr const char* kCopy = "C:\\Program Files\\Kavelin\\Kavelin.exe";
};

TEST_F(InstallTest, TickingOffersToInstallForAllUsersAndNoRegistersNothing) {
  TickAndAnswer(platform::kIdNo);
  ASSERT_EQ(Boxes.Calls.size(), 1u);
  // The offer is a yes/no question.
  EXPECT_EQ(Boxes.Calls[0].Flags, platform::kMbIconQuestion | platform::kMbYesNo);
  EXPECT_NE(Boxes.Calls[0].Text.find("(复制到 C:\\Program Files\\Kavelin)"), std::string::npos) << Boxes.Calls[0].Text;
  // No leaves autostart off, with nothing registered, copied or started.
  EXPECT_FALSE(UserSettings.AutoStartup);
  EXPECT_FALSE(Registered());
  EXPECT_TRUE(Install.Copies.empty());
  EXPECT_TRUE(HandOver.Started.empty());
}

TEST_F(InstallTest, YesCopiesTheExeAndItsFilesRegistersTheCopyAndHandsOver) {
  TickAndAnswer(platform::kIdYes);
  EXPECT_EQ(Install.Folders, std::set<std::string>{kFolder});
  using Copy = std::pair<std::string, std::string>;
  // The exe is copied first and Set.ini last, after Trust.dat and Log.dat, whatever order Existing
  // lists them in.
  EXPECT_EQ(Install.Copies, (std::vector<Copy>{{kExe, kCopy},
                                               {"C:\\Kavelin\\Trust.dat", "C:\\Program Files\\Kavelin\\Trust.dat"},
                                               {"C:\\Kavelin\\Log.dat", "C:\\Program Files\\Kavelin\\Log.dat"},
                                               {"C:\\Kavelin\\Set.ini", "C:\\Program Files\\Kavelin\\Set.ini"}}));
  // Set.ini went with autostart ticked.
  const std::string autostart = "C:\\Kavelin\\Set.ini [Set] AutoStartup=";
  const auto written = std::find_if(Profile.Writes.begin(), Profile.Writes.end(),
                                    [&](const std::string& w) { return w.starts_with(autostart); });
  ASSERT_NE(written, Profile.Writes.end());
  EXPECT_EQ(*written, autostart + "1");
  ASSERT_EQ(Tasks.Tasks.count("Kavelin (PC-user)"), 1u);
  // The copy's path appears in the task's text between XML-escaped quotes.
  EXPECT_NE(Tasks.Tasks["Kavelin (PC-user)"].find(std::string("&quot;") + kCopy + "&quot;"), std::string::npos);
  EXPECT_TRUE(UserSettings.AutoStartup);
  ASSERT_EQ(Boxes.Calls.size(), 2u);
  EXPECT_EQ(Boxes.Calls[1].Text,
            "Kavelin已为所有用户安装到 C:\\Program Files\\Kavelin, 现在从那里运行。\n"
            "这里的 C:\\Kavelin\\Kavelin.exe 已不再使用。");
  // Hand-over ends this run and starts the copy.
  EXPECT_EQ(HandOver.Started, std::vector<std::string>{kCopy});
}

TEST_F(InstallTest, WhatFailsOrWaitsIsSaidAndNothingHandsOver) {
  struct Case {
    const char* What;
    void (*Arrange)(InstallTest&);
    const char* Said;  // the second box
    bool Task;
  };
  const Case cases[] = {
      {"the folder cannot be made", [](InstallTest& t) { t.Install.FailMakeFolder = true; },
       "未能为所有用户安装Kavelin: C:\\Program Files\\Kavelin", false},
      {"a file cannot be copied", [](InstallTest& t) { t.Install.FailCopies = {"C:\\Kavelin\\Log.dat"}; },
       "未能为所有用户安装Kavelin: C:\\Kavelin\\Log.dat", false},
      {"no task scheduler", [](InstallTest& t) { t.Tasks.Unavailable = true; },
       "未能为所有用户安装Kavelin: 任务计划程序", false},
      {"a program waits for the user", [](InstallTest& t) { t.HandOver.Free = false; },
       "Kavelin已为所有用户安装到 C:\\Program Files\\Kavelin, 下次登录时从那里启动。\n"
       "这里的 C:\\Kavelin\\Kavelin.exe 已不再使用。",
       true},
  };
  for (const auto& c : cases) {
    // Every failure switch and the task list are reset, so each case's Arrange is its only
    // failure.
    Install.FailMakeFolder = false;
    Install.FailCopies.clear();
    Tasks.Tasks.clear();
    HandOver.Free = true;
    Boxes.Calls.clear();
    UserSettings = Settings{};
    c.Arrange(*this);
    TickAndAnswer(platform::kIdYes);
    ASSERT_EQ(Boxes.Calls.size(), 2u) << c.What;
    EXPECT_EQ(Boxes.Calls[1].Text, c.Said) << c.What;
    // Tasks.Unavailable is cleared before Registered, so the check reads the scheduler instead of
    // failing on it.
    Tasks.Unavailable = false;
    // Only the waiting case leaves a task and autostart on. Each failure registers nothing.
    EXPECT_EQ(Registered(), c.Task) << c.What;
    EXPECT_EQ(UserSettings.AutoStartup, c.Task) << c.What;
    // No case hands over: a failure stops before hand-over, and in the waiting case MayEnd
    // refuses.
    EXPECT_TRUE(HandOver.Started.empty()) << c.What;
  }
}

TEST_F(InstallTest, FromTheInstallFolderItselfNothingIsCopiedAndNothingHandsOver) {
  // Where the folder made for all users still fails the check (its DACL was
  // loosened since): Yes sets the folder's DACL again and registers this very copy.
  Module.ExecutablePath = kCopy;
  // The copy gets kExe's failing chain, so the offer is still made.
  Paths.Paths[kCopy] = Paths.Paths[kExe];
  Install.Existing = {kCopy};
  TickAndAnswer(platform::kIdYes);
  EXPECT_EQ(Install.Folders, std::set<std::string>{kFolder});
  // The running exe is already the copy, so there is nothing to copy.
  EXPECT_TRUE(Install.Copies.empty());
  EXPECT_NE(Tasks.Tasks["Kavelin (PC-user)"].find(std::string("&quot;") + kCopy + "&quot;"), std::string::npos);
  EXPECT_TRUE(UserSettings.AutoStartup);
  EXPECT_EQ(Boxes.Calls.size(), 1u);  // the offer only
  EXPECT_TRUE(HandOver.Started.empty());
}

TEST_F(InstallTest, NoOfferWhereTheFolderPassesOrWithoutElevation) {
  // An admin-only chain passes the check, so no offer is shown and the No answer is never read.
  Paths.Paths[kExe] = platform::fake::FakePathSecurityReader::AdminOnly();
  TickAndAnswer(platform::kIdNo);
  EXPECT_TRUE(Boxes.Calls.empty());
  // Elevated, the registration is a scheduler task.
  EXPECT_TRUE(Tasks.Tasks.count("Kavelin (PC-user)") == 1u);

  // Unelevated in a folder users can change: refused, as any failure is.
  Tasks.Tasks.clear();
  UserSettings.AutoStartup = false;
  Elevated = false;
  // With Other as owner of Chain[0], the path fails the check. Unelevated, no offer is made.
  Paths.Paths[kExe].Chain[0].Owner = platform::Trustee::Other;
  TickAndAnswer(platform::kIdYes);
  ASSERT_EQ(Boxes.Calls.size(), 1u);
  // The only box is the failure warning, and nothing is registered or copied.
  EXPECT_EQ(Boxes.Calls[0].Text, kAutoStartupFailedText);
  EXPECT_FALSE(Registered());
  EXPECT_TRUE(Install.Copies.empty());
}

TEST_F(SettingsDialogTest, ClearingShowMessageClosesAPopUpOnScreen) {
  struct Case {
    bool Visible;
    bool Clear;
    int Closed;
  };
  // A visible pop-up with ShowMsg cleared closes once. A visible pop-up with ShowMsg kept stays
  // open. A hidden pop-up is not closed.
  for (const Case c : {Case{true, true, 1}, Case{true, false, 0}, Case{false, true, 0}}) {
    UserSettings = Settings{};
    // Reset per case, so Closed counts only this case.
    Popup = FakePopup{};
    Popup.Visible = c.Visible;
    auto dialog = Open();
    if (c.Clear) dialog.ClickCheck(CheckBox::ShowMsg);
    dialog.Ok(nullptr);
    EXPECT_EQ(Popup.Closed, c.Closed) << c.Visible << c.Clear;
  }
}

}  // namespace
}  // namespace kavelin::settings

#include "settings/policy_kept_profile.h"

namespace kavelin::settings {
namespace {

// What Group Policy sets shows as the policy sets it and cannot be changed;
// OK writes to Set.ini only what the policy leaves to the user.
TEST_F(SettingsDialogTest, WhatPolicySetsIsShownDisabledAndNotWrittenToSetIni) {
  // The policy sets Logger off, MonLocate to 2 and Sound on.
  const SettingOverrides policy = {{"Logger", 0}, {"MonLocate", 2}, {"Sound", 1}};
  // UserSettings holds the policy's values before the dialog opens.
  UserSettings = WithOverrides(UserSettings, policy);
  // Ok writes through kept, which wraps Profile, so Profile.Writes shows only what reaches
  // Set.ini.
  PolicyKeptProfile kept(Profile, policy);
  // &policy tells the dialog which controls the policy fixes.
  SettingsDialog dialog({Places(), kept, Boxes, Popup, Install, HandOver, &policy}, UserSettings, "C:\\Kavelin");

  EXPECT_TRUE(dialog.SetByPolicy(CheckBox::Record));
  EXPECT_TRUE(dialog.SetByPolicy(CheckBox::Sound));
  EXPECT_FALSE(dialog.SetByPolicy(CheckBox::ShowMsg));
  EXPECT_FALSE(dialog.SetByPolicy(CheckBox::AutoStartup));
  EXPECT_TRUE(dialog.SetByPolicy(OptionGroup::Pos));
  EXPECT_FALSE(dialog.SetByPolicy(OptionGroup::LogType));
  EXPECT_FALSE(dialog.Choices().Record);
  EXPECT_TRUE(dialog.Choices().Sound);
  EXPECT_EQ(dialog.Choices().Pos, 2);

  // Clicks and selects on policy-set controls change nothing. MinRun, which the policy leaves,
  // turns on.
  dialog.ClickCheck(CheckBox::Record);
  dialog.ClickCheck(CheckBox::Sound);
  dialog.SelectOption(OptionGroup::Pos, 0);
  dialog.ClickCheck(CheckBox::MinRun);  // the policy leaves this one
  EXPECT_FALSE(dialog.Choices().Record);
  EXPECT_TRUE(dialog.Choices().Sound);
  EXPECT_EQ(dialog.Choices().Pos, 2);
  EXPECT_TRUE(dialog.Choices().MinRun);

  dialog.Ok(nullptr);
  EXPECT_FALSE(UserSettings.Logger);
  EXPECT_TRUE(UserSettings.Minimize);
  // No key the policy sets reaches the recording profile.
  for (const std::string& write : Profile.Writes) {
    EXPECT_EQ(write.find("] Logger="), std::string::npos) << write;
    EXPECT_EQ(write.find("] Sound="), std::string::npos) << write;
    EXPECT_EQ(write.find("] MonLocate="), std::string::npos) << write;
  }
  EXPECT_NE(std::find(Profile.Writes.begin(), Profile.Writes.end(), "C:\\Kavelin\\Set.ini [Set] Minimize=1"),
            Profile.Writes.end());
}

// A policy changed during a run: what it no longer sets goes back to
// Set.ini's value, what it sets now takes the policy's; protection is left
// to the switch.
TEST(PolicySettings, APolicyChangedDuringARunIsAppliedAndUndone) {
  Settings fromFile;
  fromFile.Sound = false;
  fromFile.LoggerType = 1;
  const SettingOverrides before = {{"Sound", 1}, {"Protect", 0}};
  // From the file's values, Sound is turned on and Protect off by the policy.
  Settings current = WithOverrides(fromFile, before);
  ASSERT_TRUE(current.Sound);
  ASSERT_FALSE(current.Protect);
  current.Protect = true;  // switched on by the user
  // The new policy drops Sound, so it falls back to the file's false. It adds LoggerType 2, which
  // overrides the file's 1. Its Protect 0 does not undo the user's true.
  const Settings after = ReapplyOverrides(current, fromFile, before, {{"LoggerType", 2}, {"Protect", 0}});
  EXPECT_FALSE(after.Sound);
  EXPECT_EQ(after.LoggerType, 2);
  EXPECT_TRUE(after.Protect);
}

}  // namespace
}  // namespace kavelin::settings
