/*
 * Builds the pop-up's message, outcome line and icon from a log record, chooses where a new pop-up
 * opens, and runs InfoPopupFade, the alpha and timer state the window follows after each tick.
 * Fade-in ticks raise the alpha until the hold is armed. One hold tick starts the fade-out, which
 * ends in Closed(). A reannouncement, or mouse activity once the fade-in is done, makes the window
 * opaque again and re-arms the hold.
 */
#include "notify/info_popup_model.h"

#include <cstdlib>

#include "log/log_text.h"

namespace kavelin {

std::string InfoMessageText(const LogRecord& record) {
  std::string text = FormatLogTime(record.Time);
  text += "\r\n程序: " + record.ImagePath.Read();
  text += "\r\n参数: " + record.CommandLine.Read();
  text += "\r\n父程序: " + record.ParentPath.Read();
  return text;
}

std::string InfoOutcomeText(const LogRecord& record) {
  const LogMode mode = record.Mode;
  // When no special case below applies: AutoBan gives "阻止 (自动)", AutoProgramRule gives "允许 (自动)"
  // and UserBlock gives "阻止".
  const bool blocked = mode == LogMode::UserBlock || mode == LogMode::UserBan || mode == LogMode::AutoBan;
  const bool automatic =
      mode == LogMode::AutoProgramRule || mode == LogMode::AutoParentRule || mode == LogMode::AutoBan;
  std::string text = "操作-> ";
  if (mode == LogMode::AutoNotHeld) {
    text += "未能拦截 (自动)";
  } else if (mode == LogMode::AutoFoundRunning) {
    text += "被其它程序放行, 已重新拦截";
  } else if (mode == LogMode::AutoEndedResumed) {
    text += "被其它程序反复放行, 已结束";
  } else if (mode == LogMode::AutoUnexamined) {
    text += "未经检查已运行 (自动)";
  } else if (mode == LogMode::AutoLearned) {
    text += "允许 (学习模式)";
  } else if (mode == LogMode::UserBlockFailed || mode == LogMode::UserBanFailed) {
    text += "阻止失败";
  } else {
    text += blocked ? "阻止" : "允许";
    if (automatic) text += " (自动)";
  }
  return text;
}

InfoIcon InfoIconFor(LogMode mode) noexcept {
  switch (mode) {
    case LogMode::UserBlock:
    case LogMode::UserBan:
    case LogMode::AutoBan:
    // A program found running is stopped again: it shows as held, like a block.
    case LogMode::AutoFoundRunning:
    case LogMode::AutoEndedResumed: return InfoIcon::Block;
    default: return InfoIcon::Allow;
  }
}

TwipPoint InfoPlacement(TwipPoint infoPos, std::int32_t screenWidth, std::int32_t screenHeight,
                        std::int32_t windowWidth, std::int32_t windowHeight) noexcept {
  // For a 28800 x 16200 twip screen and the 4935 x 1635 pop-up, the default corner is (23265,
  // 14015).
  if (infoPos != TwipPoint{}) return infoPos;
  return {screenWidth - windowWidth - 600, screenHeight - windowHeight - 550};
}

// In the fade-in, wAlpha_ runs 4, 8 ... 200, giving alpha 59 ... 255 as |wAlpha_ + 55|, and the
// 51st tick, at 204, arms the hold. The fade-out starts from -308, gives alpha 249 down to 5, and
// closes at -56.
void InfoPopupFade::FadeTick() noexcept {
  if (closed_) return;
  wAlpha_ += 4;
  if (wAlpha_ > 200) {  // end of the fade-in
    fadeOn_ = false;
    ArmHold();
    bShown_ = true;
  } else if (wAlpha_ == -56) {  // end of the fade-out
    fadeOn_ = false;
    closed_ = true;
  } else {
    alpha_ = std::abs(wAlpha_ + 55);
  }
}

void InfoPopupFade::HoldTick() noexcept {
  if (closed_) return;
  ++wWait_;
  // One hold tick, 5000 ms after arming, is enough to begin the fade-out.
  if (wWait_ == 1) {  // start of the fade-out
    wWait_ = 0;
    holdOn_ = false;
    wAlpha_ = -308;
    fadeOn_ = true;
  }
}

void InfoPopupFade::Reannounce() noexcept {
  if (closed_) return;
  fadeOn_ = false;
  wWait_ = 0;
  alpha_ = 255;
  ArmHold();
}

void InfoPopupFade::MouseActivity() noexcept {
  if (bShown_) Reannounce();
}

void InfoPopupFade::ArmHold() noexcept {
  holdOn_ = true;
  ++holdArmings_;
}

}  // namespace kavelin
