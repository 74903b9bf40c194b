#pragma once
// The information pop-up without its window: the message it shows, the icon
// it picks and the fade-in, hold and fade-out its two timers drive.

#include <cstdint>
#include <string>

#include "log/log_record.h"

namespace kavelin {

enum class InfoIcon { Allow, Block };  // blue diamond, red diamond

// The message: four lines joined by CR LF, time, program, parameters and
// parent. Long paths and command lines wrap and are scrolled to.
[[nodiscard]] std::string InfoMessageText(const LogRecord& record);
// The decision, "操作-> " and what was done. It stands on a line of its own
// beneath the message, so no wrapped text ever pushes it out of sight.
[[nodiscard]] std::string InfoOutcomeText(const LogRecord& record);
[[nodiscard]] InfoIcon InfoIconFor(LogMode mode) noexcept;

struct TwipPoint {
  std::int32_t Left = 0;
  std::int32_t Top = 0;
  friend bool operator==(const TwipPoint&, const TwipPoint&) = default;
};

// Where a new pop-up opens: where the last one was left, unless that was
// exactly (0, 0), which means "never moved" and gives the bottom-right corner.
[[nodiscard]] TwipPoint InfoPlacement(TwipPoint infoPos, std::int32_t screenWidth, std::int32_t screenHeight,
                                      std::int32_t windowWidth, std::int32_t windowHeight) noexcept;

// One pop-up window's fade state. The view applies Alpha() after every event
// and keeps its two timers in line with FadeTimerOn(), HoldTimerOn() and
// HoldArmings() (a change means the 5000 ms hold starts anew).
class InfoPopupFade {
 public:
  static constexpr std::uint32_t kFadeIntervalMs = 10;
  static constexpr std::uint32_t kHoldIntervalMs = 5000;

  void FadeTick() noexcept;
  void HoldTick() noexcept;
  // A new announcement while the pop-up is on screen: full opacity, fresh hold.
  void Reannounce() noexcept;
  // Mouse over or clicks on the pop-up: re-arms the hold once the fade-in is over.
  void MouseActivity() noexcept;

  [[nodiscard]] std::int32_t Alpha() const noexcept { return alpha_; }
  [[nodiscard]] bool FadeTimerOn() const noexcept { return fadeOn_; }
  [[nodiscard]] bool HoldTimerOn() const noexcept { return holdOn_; }
  [[nodiscard]] std::uint32_t HoldArmings() const noexcept { return holdArmings_; }
  [[nodiscard]] bool FadeInDone() const noexcept { return bShown_; }
  [[nodiscard]] bool Closed() const noexcept { return closed_; }

 private:
  void ArmHold() noexcept;

  std::int32_t wAlpha_ = 0;
  std::int32_t wWait_ = 0;
  bool bShown_ = false;
  std::int32_t alpha_ = 55;
  bool fadeOn_ = true;
  bool holdOn_ = false;
  std::uint32_t holdArmings_ = 0;
  bool closed_ = false;
};

}  // namespace kavelin
