#pragma once
// The settings dialog frm_Set "设置" as logic: which control shows which
// setting, which option groups are enabled, and what OK stores. The window
// shows Choices() after every event and closes when Ok or Cancel says so.
//
// The dialog is created for each opening and reads the settings in memory
// once, at the start; nothing reaches the settings before OK.

#include <array>
#include <cstdint>
#include <string>

#include "settings/autostart.h"
#include "settings/policy_settings.h"
#include "settings/settings.h"
#include "platform/message_box.h"
#include "platform/module_info.h"
#include "platform/native_window.h"
#include "platform/path_security.h"
#include "platform/profile_file.h"
#include "platform/registry.h"

namespace kavelin::settings {

// What OK says when the autostart entry could not be changed as asked.
inline constexpr const char* kAutoStartupFailedText = "无法更改开机自动启动设置";

// Ticking "开机自动启动Kavelin" in a folder that others than administrators can
// change: the offer to install for all users (Yes/No), and what follows it.
// Each %s is the folder in the system's programs folder.
inline constexpr const char* kInstallOfferText =
    "Kavelin所在的文件夹不是只有管理员才能更改的: 从这里开机自动启动, 其它程序就可以借Kavelin以管理员身份运行。\n\n"
    "是否为所有用户安装Kavelin (复制到 %s), 从那里开机自动启动并立即运行?";
// The second %s is the executable left behind.
inline constexpr const char* kInstalledText = "Kavelin已为所有用户安装到 %s, 现在从那里运行。\n这里的 %s 已不再使用。";
inline constexpr const char* kInstalledForNextLogonText =
    "Kavelin已为所有用户安装到 %s, 下次登录时从那里启动。\n这里的 %s 已不再使用。";
// %s is what could not be made, copied or registered.
inline constexpr const char* kInstallFailedText = "未能为所有用户安装Kavelin: %s";
// Where the logon task could not be registered for the copy.
inline constexpr const char* kTaskSchedulerName = "任务计划程序";

// Handing over to the copy installed for all users.
class HandOverToCopy {
 public:
  virtual ~HandOverToCopy() = default;
  // Whether this Kavelin may end now: not while a program waits for the user.
  [[nodiscard]] virtual bool MayEnd() noexcept = 0;
  // Ends this Kavelin once the current message is handled (as its exit
  // does, without asking), then starts exePath.
  virtual void EndAndStart(const std::string& exePath) noexcept = 0;
};

// The information pop-up as the dialog needs it: closed at OK when "显示信息窗口"
// was cleared while one is on screen.
class InfoPopupSwitch {
 public:
  virtual ~InfoPopupSwitch() = default;
  [[nodiscard]] virtual bool InfoVisible() const noexcept = 0;
  virtual void Close() noexcept = 0;
};

// The three groups of option buttons: which decisions the log keeps, which
// ones the pop-up announces, and where on the screen the prompt opens.
enum class OptionGroup : std::uint8_t { LogType, MsgType, Pos };
// The check boxes.
enum class CheckBox : std::uint8_t { Record, ShowMsg, Sound, MinRun, AutoStartup };

struct SettingsChoices {
  bool Record = false;       // "记录操作日志": keep the log
  bool ShowMsg = false;      // "显示信息窗口": announce decisions in the pop-up
  bool Sound = false;        // "开启声音提示": a sound with the prompt
  bool MinRun = false;       // "启动后不显示主界面": start without the main window
  bool AutoStartup = false;  // "开机自动启动Kavelin": the autostart entry
  // The selected button of each group, 0 to 2; the first one when nothing valid is stored.
  std::int32_t LogType = 0;
  std::int32_t MsgType = 0;
  std::int32_t Pos = 0;

  // A group of option buttons is enabled exactly while its check box is ticked.
  [[nodiscard]] bool LogTypeEnabled() const noexcept { return Record; }
  [[nodiscard]] bool MsgTypeEnabled() const noexcept { return ShowMsg; }

  friend bool operator==(const SettingsChoices&, const SettingsChoices&) = default;
};

// InitConfig: the settings as the controls show them. A LoggerType,
// MessageType or MonLocate outside 0 to 2 leaves button 0 selected.
[[nodiscard]] SettingsChoices InitConfig(const Settings& settings) noexcept;

struct SettingsDialogServices {
  AutostartPlaces Autostart;
  platform::ProfileFile& Profile;
  platform::MessageBoxes& Boxes;
  InfoPopupSwitch& Popup;
  platform::InstallFolder& Install;
  HandOverToCopy& HandOver;
  // The settings Group Policy sets: their controls are disabled; none when null.
  const SettingOverrides* Policy = nullptr;
};

class SettingsDialog {
 public:
  SettingsDialog(SettingsDialogServices services, Settings& settings, std::string programDirectory);

  [[nodiscard]] const SettingsChoices& Choices() const noexcept { return choices_; }

  // A click on a check box turns its tick over; a click on an option button
  // selects it within its group (a disabled one never reports a click).
  void ClickCheck(CheckBox box) noexcept;
  void SelectOption(OptionGroup group, std::int32_t index) noexcept;

  // Whether Group Policy sets what a check box or a group shows: the control
  // shows the policy's value, disabled, and clicks on it change nothing.
  [[nodiscard]] bool SetByPolicy(CheckBox box) const noexcept;
  [[nodiscard]] bool SetByPolicy(OptionGroup group) const noexcept;

  // The OK button: stores the choices into the settings, in this order: the four
  // switches; the three groups; AutoStartup and the autostart entry (written
  // or deleted at every OK); the pop-up closed when it may no longer show. Then
  // the settings are written to Set.ini, so that a change survives a crash.
  // When the autostart entry could not be changed, AutoStartup keeps what is
  // really registered and the user is warned, in a box owned by window.
  // Ticked now for an executable that others than administrators can change,
  // an elevated Kavelin offers to install for all users instead: on Yes it
  // copies itself there, registers the logon task for the copy, says that
  // this one is no longer used, and hands over to the copy.
  // The Cancel button, Esc and the close box change nothing: the window just closes.
  void Ok(platform::NativeWindow window) noexcept;

 private:
  void ApplyAutoStartup(platform::NativeWindow window) noexcept;
  // True when the offer was made (whatever its answer).
  bool OfferInstall(platform::NativeWindow window);
  void InstallAndHandOver(platform::NativeWindow window);

  SettingsDialogServices services_;
  Settings& settings_;
  std::string programDirectory_;
  SettingsChoices choices_;
};

}  // namespace kavelin::settings
