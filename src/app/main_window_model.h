#pragma once
// The state and logic of the main window: the protection switch, its tray
// icon look and menu check marks, the four links, and the timers of the two
// small animations (the tray icon's blink and the sweep over the shield). The Win32 view applies what this
// model says after every event; the model never calls the view.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "app/protection_watch.h"

namespace kavelin::app {

// The three tray pictures: protection on, off, and the blink step.
enum class TrayPicture : std::uint8_t { On, Off, Blink };

struct TrayLook {
  TrayPicture Picture = TrayPicture::Off;
  std::string Tip;
  friend bool operator==(const TrayLook&, const TrayLook&) = default;
};

inline constexpr const char* kTipProtecting = "Kavelin  状态: 正在保护";
inline constexpr const char* kTipPaused = "Kavelin  状态: 暂停保护";
// Without an administrator's full token: said in the tip and the main window.
inline constexpr const char* kTipNotElevated = "未以管理员身份运行: 以管理员身份启动的程序不受保护";
inline constexpr const char* kNotElevatedNotice = "未以管理员身份运行: 以管理员身份启动的程序不会被拦截";
// Elevated, but from a file or folder that others than administrators can
// change: whatever they put there runs with Kavelin's rights at its next start.
inline constexpr const char* kTipFolderNotAdminOnly = "所在文件夹可被非管理员更改: 其它程序可以替换Kavelin";
inline constexpr const char* kFolderNotAdminOnlyNotice = "所在文件夹可被非管理员更改: 其它程序可以替换Kavelin";
// Group Policy keeps protection on: said in the main window.
inline constexpr const char* kProtectionLockedNotice = "保护已由管理员通过组策略锁定";
inline constexpr const char* kStatusOnCaption = "开启";
inline constexpr const char* kStatusOffCaption = "关闭";

// Colours as Windows keeps them (0x00BBGGRR).
inline constexpr std::uint32_t kOnColour = 0xCC6600;
inline constexpr std::uint32_t kOffColour = 0x0000C0;

// The main window's timers; each value is the timer's id in the window.
enum class MainTimer : int { Animations = 3, Blink = 4, Sweep = 5 };

struct TimerState {
  bool Enabled = false;
  std::uint32_t Interval = 0;  // milliseconds
  friend bool operator==(const TimerState&, const TimerState&) = default;
};

// The windows the links open, by link index.
enum class LinkTarget : int { RuleManager = 0, LogViewer = 1, Settings = 2, About = 3 };
inline constexpr int kLinkCount = 4;

class MainWindowModel {
 public:
  // protect is the Protect setting, read at start-up and kept up to date;
  // elevated says whether programs started as administrator can be held;
  // adminOnlyFolder whether only administrators can change Kavelin's file and
  // the folders above it (said only of an elevated Kavelin).
  MainWindowModel(bool& protect, ProtectionWatch& watch, bool elevated = true, bool adminOnlyFolder = true);

  // The window's set-up: the 20-second timer and the tray icon of the state
  // held in Protect (the view adds the icon with TrayLookOfSetting()).
  void InitSet();
  // After set-up: protection is switched on when the setting says so.
  void SwitchOnWhenSet();

  // The status link's click: toggles protection.
  void ClickStatusLink();
  // The tray menu's "开启保护" (on = true) and "停止保护". Choosing the item that
  // is already checked leaves protection as it is.
  void ChooseProtectionItem(bool on);

  // Group Policy's ProtectionLocked, at start-up and whenever the policy
  // changes: while locked, protection is switched on and stays on (the link
  // and the "停止保护" item do nothing).
  void SetProtectionLocked(bool locked);
  [[nodiscard]] bool ProtectionLocked() const noexcept { return locked_; }

  // The links 0 to 3: returns the window to open; no link stays underlined.
  [[nodiscard]] LinkTarget ClickLink(int index);
  void HoverLink(int index);
  void ClearUnderline();

  // Every 20 seconds: starts a blink of the tray icon while protection is
  // on, and a sweep over the shield while the window is visible.
  void TickAnimations(bool windowVisible);
  // Every 200 ms while a blink runs: the blink picture, then back and done.
  void TickBlink();
  // Every 10 ms while a sweep runs: the line one step up the shield, cleared
  // once it has left it.
  void TickSweep();

  // What the view shows.
  [[nodiscard]] bool StatusOn() const noexcept { return statusOn_; }
  // The line under the links: that learning mode runs (it holds nothing, so
  // it comes first), that programs started as administrator are not held,
  // that Kavelin runs elevated from a folder others can change, or that
  // protection is locked by policy; nullptr when there is nothing to say.
  [[nodiscard]] const char* Notice() const noexcept;
  [[nodiscard]] const char* StatusCaption() const noexcept { return statusOn_ ? kStatusOnCaption : kStatusOffCaption; }
  [[nodiscard]] std::uint32_t StatusColour() const noexcept { return statusOn_ ? kOnColour : kOffColour; }
  // Which of the start and stop pictures is in front.
  [[nodiscard]] bool StartPictureInFront() const noexcept { return statusOn_; }
  [[nodiscard]] bool ProtectOnItemChecked() const noexcept { return statusOn_; }
  [[nodiscard]] bool ProtectOffItemChecked() const noexcept { return !statusOn_; }
  [[nodiscard]] bool LinkUnderlined(int index) const noexcept;
  [[nodiscard]] TimerState Timer(MainTimer timer) const noexcept;
  // The tray icon as the last change left it; TrayChanges counts the changes
  // so that the view knows when to pass one on.
  [[nodiscard]] const TrayLook& Tray() const noexcept { return tray_; }
  [[nodiscard]] std::uint32_t TrayChanges() const noexcept { return trayChanges_; }
  // The icon and tip of the state held in Protect, for adding the icon afresh.
  [[nodiscard]] TrayLook TrayLookOfSetting() const;
  // The sweep line over the shield, in twips from its top; none when cleared.
  [[nodiscard]] std::optional<int> SweepLine() const noexcept;
  // Learning mode: the text that says until when it runs (LearningStateText),
  // empty when it is off. The main window's line and the tray tip say it;
  // the tip changes at once.
  void SetLearningText(std::string text);
  [[nodiscard]] const std::string& LearningText() const noexcept { return learningText_; }

 private:
  void OpenProtect(bool open);
  void SetTray(TrayPicture picture, const char* tip);
  [[nodiscard]] TrayLook Look(TrayPicture picture, const char* tip) const;
  TimerState& TimerOf(MainTimer timer) noexcept { return timers_[static_cast<int>(timer)]; }

  bool& protect_;
  ProtectionWatch& watch_;
  bool elevated_;
  bool adminOnlyFolder_;
  bool statusOn_ = false;  // the link reads "关闭" until the first switch
  bool locked_ = false;
  std::array<bool, kLinkCount> underlined_{};
  std::array<TimerState, 6> timers_{};
  TrayLook tray_;
  const char* trayTip_ = kTipPaused;  // the tip's first line, as last set
  std::uint32_t trayChanges_ = 0;
  std::string learningText_;
  bool blinkShown_ = false;
  int sweepY_ = 0;
};

}  // namespace kavelin::app
