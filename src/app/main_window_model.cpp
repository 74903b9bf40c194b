/*
 * Turns window events into state that the view reads. ClickStatusLink and ChooseProtectionItem
 * both go through OpenProtect, which switches the watch, writes the Protect setting and sets the
 * tray look. SetTray rebuilds the tip from its first line plus the learning and elevation lines,
 * and bumps TrayChanges. The timers are plain records: the 20-second Animations tick enables Blink
 * and Sweep, and their own ticks disable them when done.
 */
#include "app/main_window_model.h"

namespace kavelin::app {

namespace {
constexpr std::uint32_t kAnimationsInterval = 20000;
constexpr std::uint32_t kBlinkInterval = 200;
constexpr std::uint32_t kSweepInterval = 10;
// With a step of 30 the line runs 481, 451, … 31, 1. At 1 it is below kSweepEnd, so the next tick
// clears it.
constexpr int kSweepStart = 481;  // just below the shield, in twips
constexpr int kSweepStep = 30;
constexpr int kSweepEnd = 16;  // a line above this has left the shield
}  // namespace

// TickAnimations replaces this 50 with kSweepInterval when it starts the first sweep.
MainWindowModel::MainWindowModel(bool& protect, ProtectionWatch& watch, bool elevated, bool adminOnlyFolder)
    : protect_(protect), watch_(watch), elevated_(elevated), adminOnlyFolder_(adminOnlyFolder) {
  // The sweep's timer starts disabled, set to 50 ms until its first run.
  TimerOf(MainTimer::Sweep).Interval = 50;
}

void MainWindowModel::InitSet() {
  TimerOf(MainTimer::Animations) = {true, kAnimationsInterval};
  tray_ = TrayLookOfSetting();
}

void MainWindowModel::SwitchOnWhenSet() {
  if (protect_) ClickStatusLink();
}

TrayLook MainWindowModel::TrayLookOfSetting() const {
  // Reads Protect rather than statusOn_, which stays off until SwitchOnWhenSet runs.
  return protect_ ? Look(TrayPicture::On, kTipProtecting) : Look(TrayPicture::Off, kTipPaused);
}

TrayLook MainWindowModel::Look(TrayPicture picture, const char* tip) const {
  TrayLook look{picture, tip};
  // The extra lines follow in a fixed order: learning first, then either the not-elevated line or
  // the folder line, never both.
  if (!learningText_.empty()) look.Tip += "\n" + learningText_;
  if (!elevated_) {
    look.Tip += std::string("\n") + kTipNotElevated;
  } else if (!adminOnlyFolder_) {
    look.Tip += std::string("\n") + kTipFolderNotAdminOnly;
  }
  return look;
}

const char* MainWindowModel::Notice() const noexcept {
  // Learning text outranks every other notice. The lock notice shows only when nothing else
  // applies.
  if (!learningText_.empty()) return learningText_.c_str();
  if (!elevated_) return kNotElevatedNotice;
  if (!adminOnlyFolder_) return kFolderNotAdminOnlyNotice;
  return locked_ ? kProtectionLockedNotice : nullptr;
}

void MainWindowModel::SetProtectionLocked(bool locked) {
  locked_ = locked;
  // Locking while off switches protection on directly, bypassing the lock test in ClickStatusLink.
  // Unlocking leaves protection as it is.
  if (locked_ && !statusOn_) {
    OpenProtect(true);
    statusOn_ = true;
  }
}

void MainWindowModel::ClickStatusLink() {
  const bool on = !statusOn_;
  // Under the lock only switching off is refused.
  if (locked_ && !on) return;
  OpenProtect(on);
  statusOn_ = on;
}

void MainWindowModel::ChooseProtectionItem(bool on) {
  if (on != statusOn_) ClickStatusLink();
}

void MainWindowModel::OpenProtect(bool open) {
  if (open) {
    SetTray(TrayPicture::On, kTipProtecting);
    watch_.SwitchOn();
    protect_ = true;
  } else {
    SetTray(TrayPicture::Off, kTipPaused);
    watch_.SwitchOff();
    protect_ = false;
    // A blink still under way would put the "protecting" icon back at its
    // end; it is ended here so that the icon keeps telling the truth.
    TimerOf(MainTimer::Blink).Enabled = false;
    blinkShown_ = false;
  }
}

void MainWindowModel::SetTray(TrayPicture picture, const char* tip) {
  tray_ = Look(picture, tip);
  // The tip's first line is kept apart so that SetLearningText can rebuild the look with the same
  // picture and base tip.
  trayTip_ = tip;
  ++trayChanges_;
}

void MainWindowModel::SetLearningText(std::string text) {
  // Unchanged text returns early, so TrayChanges counts only real changes.
  if (text == learningText_) return;
  learningText_ = std::move(text);
  SetTray(tray_.Picture, trayTip_);
}

LinkTarget MainWindowModel::ClickLink(int index) {
  ClearUnderline();
  // The index is cast without a range check. Indexes 0 to 3 map to the rule manager, log, settings
  // and about.
  return static_cast<LinkTarget>(index);
}

void MainWindowModel::HoverLink(int index) {
  if (index >= 0 && index < kLinkCount) underlined_[static_cast<std::size_t>(index)] = true;
}

void MainWindowModel::ClearUnderline() { underlined_.fill(false); }

bool MainWindowModel::LinkUnderlined(int index) const noexcept {
  return index >= 0 && index < kLinkCount && underlined_[static_cast<std::size_t>(index)];
}

TimerState MainWindowModel::Timer(MainTimer timer) const noexcept { return timers_[static_cast<int>(timer)]; }

void MainWindowModel::TickAnimations(bool windowVisible) {
  // A blink starts only while Protect is on. OpenProtect(false) stops one already running.
  if (protect_) TimerOf(MainTimer::Blink) = {true, kBlinkInterval};
  if (windowVisible) TimerOf(MainTimer::Sweep) = {true, kSweepInterval};
}

void MainWindowModel::TickBlink() {
  // A blink takes two ticks: the blink picture, then On again with the timer off, about 400 ms at
  // 200 ms each.
  blinkShown_ = !blinkShown_;
  if (blinkShown_) {
    SetTray(TrayPicture::Blink, kTipProtecting);
  } else {
    SetTray(TrayPicture::On, kTipProtecting);
    TimerOf(MainTimer::Blink).Enabled = false;
  }
}

void MainWindowModel::TickSweep() {
  if (sweepY_ != 0 && sweepY_ < kSweepEnd) {
    TimerOf(MainTimer::Sweep).Enabled = false;
    sweepY_ = 0;
    return;
  }
  // From 0 the first tick sets 481. Each later tick subtracts 30 until 1 is reached, which the
  // check above then clears.
  sweepY_ = sweepY_ == 0 ? kSweepStart : sweepY_ - kSweepStep;
}

std::optional<int> MainWindowModel::SweepLine() const noexcept {
  if (sweepY_ == 0) return std::nullopt;
  return sweepY_;
}

}  // namespace kavelin::app
