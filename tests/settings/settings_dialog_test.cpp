#include "settings/settings_dialog.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/fake/fake_message_boxes.h"
#include "platform/fake/fake_module_info.h"
#include "platform/fake/fake_registry.h"
#include "platform/fake/fake_task_scheduler.h"
#include "settings/autostart.h"

namespace kavelin::settings {
namespace {

constexpr const char* kExe = "C:\\Kavelin\\Kavelin.exe";

// Set.ini as a list of writes, in order.
class RecordingProfile final : public platform::ProfileFile {
 public:
  std::int32_t ReadInt(const std::string&, const std::string&, std::int32_t defaultValue,
                       const std::string&) noexcept override {
    return defaultValue;
  }
  bool WriteString(const std::string& section, const std::string& key, const std::string& value,
                   const std::string& path) noexcept override {
    Writes.push_back(path + " [" + section + "] " + key + "=" + value);
    return true;
  }
  std::vector<std::string> Writes;
};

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

struct SettingsDialogTest : ::testing::Test {
  platform::fake::FakeRegistry Registry;
  platform::fake::FakeModuleInfo Module;
  platform::fake::FakeTaskScheduler Tasks;
  RecordingProfile Profile;
  platform::fake::FakeMessageBoxes Boxes;
  FakePopup Popup;
  Settings UserSettings;

  void SetUp() override { Module.ExecutablePath = kExe; }
  // An unelevated Kavelin: the Run value is what it can write.
  AutostartPlaces Places() { return {Registry, Module, Tasks, false, "PC\\user"}; }
  SettingsDialog Open() { return SettingsDialog({Places(), Profile, Boxes, Popup}, UserSettings, "C:\\Kavelin"); }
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
    UserSettings = Settings{};
    c.Change(UserSettings);
    EXPECT_EQ(InitConfig(UserSettings), c.Expected) << c.What;
  }

  UserSettings = Settings{};
  UserSettings.Logger = false;
  auto dialog = Open();
  EXPECT_FALSE(dialog.Choices().LogTypeEnabled());
  EXPECT_TRUE(dialog.Choices().MsgTypeEnabled());
  dialog.ClickCheck(CheckBox::Record);  // enabled at once
  EXPECT_TRUE(dialog.Choices().LogTypeEnabled());
  dialog.ClickCheck(CheckBox::ShowMsg);
  EXPECT_FALSE(dialog.Choices().MsgTypeEnabled());
}

TEST_F(SettingsDialogTest, OkStoresEveryControlAndWritesSetIniAtOnce) {
  UserSettings.LoggerType = 7;
  auto dialog = Open();
  for (auto box : {CheckBox::Record, CheckBox::ShowMsg, CheckBox::Sound, CheckBox::MinRun}) dialog.ClickCheck(box);
  dialog.SelectOption(OptionGroup::MsgType, 1);
  dialog.SelectOption(OptionGroup::Pos, 2);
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
  const std::vector<std::string> written = {
      ini + "Protect=1", ini + "Logger=0",   ini + "LoggerType=0",  ini + "ShowMessage=0", ini + "MessageType=1",
      ini + "Sound=1",   ini + "Minimize=1", ini + "AutoStartup=0", ini + "MonLocate=2",   ini + "LargeShow=0"};
  EXPECT_EQ(Profile.Writes, written);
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
  EXPECT_EQ(UserSettings, Settings{});
  EXPECT_TRUE(Profile.Writes.empty());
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
    Registry.DenyWrites = false;
    (void)SetAutoStartup(Places(), c.RegisteredBefore);
    Registry.DenyWrites = true;
    Boxes.Calls.clear();
    UserSettings.AutoStartup = c.RegisteredBefore;
    auto dialog = Open();
    if (c.Ticked != c.RegisteredBefore) dialog.ClickCheck(CheckBox::AutoStartup);
    int owner = 0;
    dialog.Ok(&owner);
    EXPECT_EQ(UserSettings.AutoStartup, c.Expected) << c.What;
    ASSERT_EQ(Boxes.Calls.size(), 1u) << c.What;
    EXPECT_EQ(Boxes.Calls[0].Text, kAutoStartupFailedText);
    EXPECT_EQ(Boxes.Calls[0].Flags, platform::kMbIconWarning);
    EXPECT_EQ(Boxes.Calls[0].Owner, &owner);
    EXPECT_EQ(Profile.Writes.at(7).substr(Profile.Writes.at(7).find("Auto")),
              std::string("AutoStartup=") + (c.Expected ? "1" : "0"));
    Profile.Writes.clear();
  }
}

TEST_F(SettingsDialogTest, ClearingShowMessageClosesAPopUpOnScreen) {
  struct Case {
    bool Visible;
    bool Clear;
    int Closed;
  };
  for (const Case c : {Case{true, true, 1}, Case{true, false, 0}, Case{false, true, 0}}) {
    UserSettings = Settings{};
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
