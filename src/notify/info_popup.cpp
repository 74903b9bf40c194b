/*
 * Shows decisions in an information pop-up: fade_ decides alpha, timers and closing, while view_
 * does the window work. ShowInfo opens a window when none is visible, or re-announces the current
 * one, then sets its text and icon. Each tick and mouse event updates fade_, then Apply copies its
 * state to the view. fade_ is engaged only while the window exists, and Close stores the window's
 * last place in infoPos_ for the next Open.
 */
#include "notify/info_popup.h"

#include "common/diagnostics.h"

namespace kavelin {

void InfoPopup::ShowInfo(const LogRecord& record) noexcept {
  try {
    const bool fresh = !InfoVisible();
    if (fresh) {
      // If the window cannot be created, the announcement is dropped and nothing else is touched.
      if (!Open()) return;
    } else {
      fade_->Reannounce();
    }
    view_.SetMessage(InfoMessageText(record), InfoOutcomeText(record));
    view_.SetIcon(InfoIconFor(record.Mode));
    // A new window is shown only once its text and icon are set; a visible one is only updated.
    if (fresh) view_.ShowWithoutActivation();
    Apply();
  } catch (...) {
    // The announcement is lost; the decision itself stands and is logged.
    diagnostics::Note({.Source = "notify", .What = "showing an announcement failed"});
  }
}

bool InfoPopup::Open() noexcept {
  std::int32_t screenWidth = 0;
  std::int32_t screenHeight = 0;
  view_.ScreenSize(screenWidth, screenHeight);
  if (!view_.Create(InfoPlacement(infoPos_, screenWidth, screenHeight, kInfoWidth, kInfoHeight))) return false;
  fade_.emplace();
  // Starting from 0 makes Apply restart the hold timer whenever the new fade state already has
  // armings.
  holdArmings_ = 0;
  view_.SetAlpha(fade_->Alpha());
  view_.SetFadeTimer(true);
  return true;
}

// A tick posted just before its timer was stopped can still arrive: it is ignored.
void InfoPopup::FadeTimerTick() noexcept {
  if (!fade_ || !fade_->FadeTimerOn()) return;
  fade_->FadeTick();
  Apply();
}

void InfoPopup::HoldTimerTick() noexcept {
  if (!fade_ || !fade_->HoldTimerOn()) return;
  fade_->HoldTick();
  Apply();
}

void InfoPopup::MouseActivity() noexcept {
  if (!fade_) return;
  fade_->MouseActivity();
  Apply();
}

void InfoPopup::ScrollClick(bool down) noexcept {
  if (!fade_) return;
  view_.ScrollText(down);
  MouseActivity();
}

void InfoPopup::Close() noexcept {
  if (!fade_) return;
  view_.SetFadeTimer(false);
  view_.StopHoldTimer();
  TwipPoint place = infoPos_;
  view_.Destroy(place);
  // Destroy reports where the window ended up, so the next Open places the pop-up there.
  infoPos_ = place;
  fade_.reset();
}

void InfoPopup::Apply() noexcept {
  // Close resets fade_, so Apply must return at once rather than read it.
  if (fade_->Closed()) {
    Close();
    return;
  }
  view_.SetAlpha(fade_->Alpha());
  view_.SetFadeTimer(fade_->FadeTimerOn());
  // A changed arming count means the hold was armed again, so the timer restarts; otherwise it is
  // stopped when the fade says it is off.
  if (fade_->HoldArmings() != holdArmings_) {
    holdArmings_ = fade_->HoldArmings();
    view_.RestartHoldTimer();
  } else if (!fade_->HoldTimerOn()) {
    view_.StopHoldTimer();
  }
}

}  // namespace kavelin
