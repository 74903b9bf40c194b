#include "settings/settings_dialog.h"

#include <initializer_list>

#include "common/diagnostics.h"
#include "settings/autostart.h"
#include "settings/install_for_all_users.h"
#include "ui/app_message_box.h"

namespace kavelin::settings {
namespace {

constexpr std::int32_t kOptionsPerGroup = 3;

// A stored index selects its button; any other value selects the first button.
std::int32_t SelectedButton(std::int32_t stored) noexcept {
  return stored >= 0 && stored < kOptionsPerGroup ? stored : 0;
}

// The text with each %s replaced by the next of values.
std::string FormatText(const char* text, std::initializer_list<std::string> values) {
  std::string out = text;
  std::size_t at = 0;
  for (const std::string& value : values) {
    at = out.find("%s", at);
    if (at == std::string::npos) break;
    out.replace(at, 2, value);
    at += value.size();
  }
  return out;
}

}  // namespace

SettingsChoices InitConfig(const Settings& settings) noexcept {
  SettingsChoices choices;
  choices.Record = settings.Logger;
  choices.LogType = SelectedButton(settings.LoggerType);
  choices.ShowMsg = settings.ShowMessage;
  choices.MsgType = SelectedButton(settings.MessageType);
  choices.Sound = settings.Sound;
  choices.MinRun = settings.Minimize;
  choices.AutoStartup = settings.AutoStartup;
  choices.Pos = SelectedButton(settings.MonLocate);
  return choices;
}

SettingsDialog::SettingsDialog(SettingsDialogServices services, Settings& settings, std::string programDirectory)
    : services_(std::move(services)),
      settings_(settings),
      programDirectory_(std::move(programDirectory)),
      choices_(InitConfig(settings)) {}

bool SettingsDialog::SetByPolicy(CheckBox box) const noexcept {
  if (services_.Policy == nullptr) return false;
  switch (box) {
    case CheckBox::Record: return IsOverridden(*services_.Policy, "Logger");
    case CheckBox::ShowMsg: return IsOverridden(*services_.Policy, "ShowMessage");
    case CheckBox::Sound: return IsOverridden(*services_.Policy, "Sound");
    case CheckBox::MinRun: return IsOverridden(*services_.Policy, "Minimize");
    case CheckBox::AutoStartup: return false;
  }
  return false;
}

bool SettingsDialog::SetByPolicy(OptionGroup group) const noexcept {
  if (services_.Policy == nullptr) return false;
  switch (group) {
    case OptionGroup::LogType: return IsOverridden(*services_.Policy, "LoggerType");
    case OptionGroup::MsgType: return IsOverridden(*services_.Policy, "MessageType");
    case OptionGroup::Pos: return IsOverridden(*services_.Policy, "MonLocate");
  }
  return false;
}

void SettingsDialog::ClickCheck(CheckBox box) noexcept {
  if (SetByPolicy(box)) return;
  switch (box) {
    case CheckBox::Record: choices_.Record = !choices_.Record; break;
    case CheckBox::ShowMsg: choices_.ShowMsg = !choices_.ShowMsg; break;
    case CheckBox::Sound: choices_.Sound = !choices_.Sound; break;
    case CheckBox::MinRun: choices_.MinRun = !choices_.MinRun; break;
    case CheckBox::AutoStartup: choices_.AutoStartup = !choices_.AutoStartup; break;
  }
}

void SettingsDialog::SelectOption(OptionGroup group, std::int32_t index) noexcept {
  if (index < 0 || index >= kOptionsPerGroup || SetByPolicy(group)) return;
  switch (group) {
    case OptionGroup::LogType: choices_.LogType = index; break;
    case OptionGroup::MsgType: choices_.MsgType = index; break;
    case OptionGroup::Pos: choices_.Pos = index; break;
  }
}

void SettingsDialog::Ok(platform::NativeWindow window) noexcept {
  settings_.Logger = choices_.Record;
  settings_.ShowMessage = choices_.ShowMsg;
  settings_.Minimize = choices_.MinRun;
  settings_.Sound = choices_.Sound;
  // The groups are read whether or not they are enabled: turning logging off
  // keeps the last chosen LoggerType. Stored before the autostart, so that a
  // copy installed for all users takes them along.
  settings_.LoggerType = choices_.LogType;
  settings_.MessageType = choices_.MsgType;
  settings_.MonLocate = choices_.Pos;
  ApplyAutoStartup(window);
  if (!settings_.ShowMessage && services_.Popup.InfoVisible()) services_.Popup.Close();
  try {
    (void)SaveSettings(services_.Profile, programDirectory_, settings_);  // a failed write is noted there
  } catch (...) {
    // Written again at the exit.
    diagnostics::Note({.Source = "settings", .What = "no memory to save the settings"});
  }
}

void SettingsDialog::ApplyAutoStartup(platform::NativeWindow window) noexcept {
  const bool wanted = choices_.AutoStartup;
  try {
    if (wanted && !settings_.AutoStartup && OfferInstall(window)) return;
    if (SetAutoStartup(services_.Autostart, wanted)) {
      settings_.AutoStartup = wanted;
      return;
    }
    // Deleting an entry that is not there fails too, and is just what was
    // asked; only a real difference is reported.
    settings_.AutoStartup = AutoStartupRegistered(services_.Autostart);
    if (settings_.AutoStartup != wanted) {
      AppMessageBox(services_.Boxes, window, kAutoStartupFailedText, platform::kMbIconWarning);
    }
  } catch (...) {
    // AutoStartup keeps what it said.
    diagnostics::Note({.Source = "settings", .What = "changing the start with Windows failed"});
  }
}

bool SettingsDialog::OfferInstall(platform::NativeWindow window) {
  const AutostartPlaces& places = services_.Autostart;
  // Without an administrator's token there is nothing to install with; the
  // refusal below says that autostart could not be set.
  if (!places.Elevated || MayStartAtLogon(places)) return false;
  std::string programs;
  if (!services_.Install.ProgramsFolder(programs)) return false;
  const std::string folder = programs + "\\" + kInstallFolderName;
  const int answer = AppMessageBox(services_.Boxes, window, FormatText(kInstallOfferText, {folder}),
                                   platform::kMbIconQuestion | platform::kMbYesNo);
  if (answer == platform::kIdYes) InstallAndHandOver(window);
  settings_.AutoStartup = AutoStartupRegistered(places);
  return true;
}

void SettingsDialog::InstallAndHandOver(platform::NativeWindow window) {
  const AutostartPlaces& places = services_.Autostart;
  const std::string exePath = GetExePath(places.Module);
  // The settings go with the copy, autostart ticked.
  const bool before = settings_.AutoStartup;
  settings_.AutoStartup = true;
  (void)SaveSettings(services_.Profile, programDirectory_, settings_);
  settings_.AutoStartup = before;
  const InstallOutcome outcome = InstallForAllUsers(services_.Install, exePath);
  if (!outcome.Done) {
    AppMessageBox(services_.Boxes, window, FormatText(kInstallFailedText, {outcome.Failed}), platform::kMbIconWarning);
    return;
  }
  // The copy lies in a folder Kavelin made itself in the system's programs
  // folder, with a DACL of its own that lets only administrators change it.
  if (!RegisterLogonTask(places, outcome.ExePath)) {
    AppMessageBox(services_.Boxes, window, FormatText(kInstallFailedText, {kTaskSchedulerName}),
                  platform::kMbIconWarning);
    return;
  }
  if (outcome.ExePath == exePath) return;  // already the copy for all users
  const bool handOver = services_.HandOver.MayEnd();
  AppMessageBox(services_.Boxes, window,
                FormatText(handOver ? kInstalledText : kInstalledForNextLogonText, {outcome.Folder, exePath}),
                platform::kMbIconInformation);
  if (handOver) services_.HandOver.EndAndStart(outcome.ExePath);
}

}  // namespace kavelin::settings
