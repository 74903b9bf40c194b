#pragma once
// The information pop-up as a whole: at most one window at a time, created
// for an announcement and destroyed when it has faded out or is closed, and
// the state that outlives it (InfoVisible, InfoPos). The window itself is a
// view that does what this controller says; the controller never waits.

#include <cstdint>
#include <optional>
#include <string>

#include "log/log_record.h"
#include "notify/info_announcer.h"
#include "notify/info_popup_model.h"

namespace kavelin {

// The pop-up's outer size, in twips.
inline constexpr std::int32_t kInfoWidth = 4935;
inline constexpr std::int32_t kInfoHeight = 1635;

class InfoPopupView {
 public:
  virtual ~InfoPopupView() = default;
  // The screen's width and height in twips.
  virtual void ScreenSize(std::int32_t& width, std::int32_t& height) noexcept = 0;
  // Makes the window, hidden, at place (left, top in twips), topmost and
  // translucent; false when not even the window could be made.
  virtual bool Create(TwipPoint place) noexcept = 0;
  // The message in its scrolling box, and the outcome on its line beneath.
  virtual void SetMessage(const std::string& text, const std::string& outcome) noexcept = 0;
  virtual void SetIcon(InfoIcon icon) noexcept = 0;
  virtual void SetAlpha(std::int32_t alpha) noexcept = 0;
  // Shows the window without taking the focus from the user's window.
  virtual void ShowWithoutActivation() noexcept = 0;
  virtual void SetFadeTimer(bool on) noexcept = 0;
  // Starts the hold time anew (stopping a running one first), or stops it.
  virtual void RestartHoldTimer() noexcept = 0;
  virtual void StopHoldTimer() noexcept = 0;
  virtual void ScrollText(bool down) noexcept = 0;
  // Destroys the window; place receives where it stood last, in whole twips.
  virtual void Destroy(TwipPoint& place) noexcept = 0;
};

class InfoPopup final : public InfoAnnouncer {
 public:
  explicit InfoPopup(InfoPopupView& view) noexcept : view_(view) {}

  // Announces the record (Time, ImagePath, CommandLine, ParentPath, Mode).
  // A pop-up already on screen takes the new text and icon in place, turns
  // fully opaque and holds for a fresh five seconds; it does not fade in again.
  void ShowInfo(const LogRecord& record) noexcept override;

  // The window's events.
  void FadeTimerTick() noexcept;
  void HoldTimerTick() noexcept;
  // The mouse moving over or clicking the background or the text.
  void MouseActivity() noexcept;
  // A click or double click on an arrow: one line up or down, then as mouse activity.
  void ScrollClick(bool down) noexcept;
  // "x", the settings dialog switching the pop-up off, and the exit: closed at
  // once, without fading.
  void Close() noexcept;

  [[nodiscard]] bool InfoVisible() const noexcept { return fade_.has_value(); }
  [[nodiscard]] TwipPoint InfoPos() const noexcept { return infoPos_; }

 private:
  bool Open() noexcept;
  // Brings the window in line with the fade state after an event.
  void Apply() noexcept;

  InfoPopupView& view_;
  std::optional<InfoPopupFade> fade_;  // while a window exists
  std::uint32_t holdArmings_ = 0;      // of the window's fade state, as last applied
  TwipPoint infoPos_;
};

}  // namespace kavelin
