/*
 * The main window's view. It creates the form, builds the tray menu and icons, and then handles
 * each event the same way: it asks MainWindowModel to change its state, then calls Apply to copy
 * that state into the controls, menu checks, timers, tray icon and shield. Timers, the tray icon
 * and the sweep line are only touched when they differ from what was last applied (appliedTimers_,
 * appliedTrayChanges_, drawnSweep_). Tray clicks reach the window through the subclass procedure
 * hooked in InitSet, and menu commands and links both end in OpenLink. Closing goes through
 * RequestClose. An exit answer runs RunExit's closing steps and then posts kFinishExitMessage, so
 * the window is destroyed only after the current message returns.
 */
#include "app/win32/main_window.h"

#include <algorithm>
#include <array>

#include "app/launch_args.h"
#include "app/main_window_table.h"
#include "ui/picture_ids.h"
#include "common/diagnostics.h"
#include "common/version.h"
#include "platform/win32/wide_text.h"
#include "settings/learning_mode.h"
#include "settings/win32/about_window.h"
#include "ui/twips.h"
#include "ui/win32/gdi_scope.h"

namespace kavelin::app::win32 {

namespace {

constexpr const char* kFirstRunBalloon = "Kavelin保护已启动";
constexpr const char* kFirstRunBalloonTitle = "提示";
constexpr const char* kNoticeTitle = "提示";

// Ends the run once the closing steps are done, outside the message that
// decided it.
constexpr UINT kFinishExitMessage = WM_APP + 1;
// Runs the closing steps for a hand-over, outside the dialog that asked for it.
constexpr UINT kHandOverMessage = WM_APP + 2;

// The tray menu's items.
enum MenuCommand : UINT {
  // Numbering starts at 1 because TrackPopupMenu with TPM_RETURNCMD returns 0 when nothing is
  // chosen, and the menu builder treats command 0 as a separator.
  kShowMain = 1,
  kProtectOn,
  kProtectOff,
  kRules,
  kLog,
  kSettings,
  kAbout,
  kExit,
  kLearnEnd,
  kLearnReview,
  // Any new item must go above this one, since the span ids continue upward from it and
  // RunMenuCommand maps them back by subtracting it.
  kLearnFirst,  // one for each span of kLearningSpans, in its order
};

// These values serve both as the Win32 timer ids and as indexes into appliedTimers_.
constexpr std::array kTimers = {MainTimer::Animations, MainTimer::Blink, MainTimer::Sweep};

// The watch answers its rule lookups from memory and never opens Trust.dat;
// this timer has the window thread look whether another program or the user
// changed the file (one open and its identity, read again only when it
// differs), whether protection is on or not. An outside change counts within
// about this long.
constexpr int kRulesTimer = 16;
// OnTimer tests for kRulesTimer before casting the id to MainTimer, so the two id ranges must not
// meet.
static_assert(kRulesTimer > static_cast<int>(MainTimer::Sweep), "apart from the model's timers");
// Handed to StartTimer together with kRulesTimer in Open.
constexpr std::uint32_t kRulesRefreshInterval = 2000;

using C = MainControl;

// The four links in the model's numbering (their Index).
constexpr std::array<C, kLinkCount> kLinks = {C::RulesLink, C::LogLink, C::SettingsLink, C::AboutLink};

// OnClick and OnLinkHover use this check before they use control.Index as the model's link number.
bool IsLink(const ui::ControlSpec& control) noexcept {
  return std::find(kLinks.begin(), kLinks.end(), MainWindow::IdOf(control)) != kLinks.end();
}

}  // namespace

MainWindow::MainWindow(AppContext& app, ProtectionWatch& watch)
    : app_(app), model_(app.AppSettings.Protect, watch, app.Launch.Elevated, app.Launch.AdminOnlyFolder) {}

// hooked_ is cleared when RunExit already unhooked the window, so the unhook runs at most once and
// only after a successful hook.
MainWindow::~MainWindow() {
  if (hooked_ && Handle() != nullptr) UnhookMainWindow(Handle(), TrayWindowProc);
}

bool MainWindow::Open() {
  if (!Create(MainWindowForm(), app_.Owner)) return false;
  InitSet();
  StartTimer(kRulesTimer, kRulesRefreshInterval);
  // The rules timer is started before protection may switch on. The first Apply then shows the
  // model's resulting state.
  model_.SwitchOnWhenSet();
  ApplyLearning();
  // ApplyLearning returns early without calling Apply when there is no learning mode, so this call
  // makes sure the first Apply always happens.
  Apply();
  if (!StartsHidden(app_.Launch.LaunchArgs, app_.AppSettings.Minimize)) {
    ::ShowWindow(Handle(), SW_SHOWNORMAL);
    ::SetForegroundWindow(Handle());
  }
  return true;
}

void MainWindow::InitSet() {
  const HWND window = Handle();
  ::SetWindowTextW(window, platform::win32::Widen(MainWindowCaption(kVersionMajor, kVersionMinor)).c_str());

  // The form's height is cut to 4500 twips, then the window is centred.
  SetClientSize(MainWindowForm().Width, kMainWindowHeight);
  // Centring comes after the resize so that it uses the final size.
  CentreOnScreen();

  BuildTrayMenu();
  model_.InitSet();

  // The small-icon width serves as both dimensions of each tray picture.
  const int small = ::GetSystemMetrics(SM_CXSMICON);
  trayIcons_[static_cast<int>(TrayPicture::On)] = ui::win32::LoadProgramIcon(KAVELIN_ICON_TRAY_ON, small, small);
  trayIcons_[static_cast<int>(TrayPicture::Off)] = ui::win32::LoadProgramIcon(KAVELIN_ICON_TRAY_OFF, small, small);
  trayIcons_[static_cast<int>(TrayPicture::Blink)] = ui::win32::LoadProgramIcon(KAVELIN_ICON_TRAY_BLINK, small, small);

  (void)messageWindow_.Open(app_.Owner);
  // This is passed as the subclass data that TrayWindowProc casts back. hooked_ records whether
  // the hook succeeded, so later unhooks only run after a real hook.
  hooked_ = HookMainWindow(window, TrayWindowProc, reinterpret_cast<DWORD_PTR>(this));
  // Stays 0 if registration fails; TrayWindowProc checks for that case.
  taskbarCreated_ = ::RegisterWindowMessageW(L"TaskbarCreated");
  RefreshTrayIcon();
  // Recording the model's change count now keeps the next Apply from modifying the icon that was
  // just added.
  appliedTrayChanges_ = model_.TrayChanges();
  if (!app_.AppSettings.Install) tray_.ShowBalloon(window, kFirstRunBalloon, kFirstRunBalloonTitle);
}

void MainWindow::BuildTrayMenu() {
  // If the menu cannot be created, every later use checks trayMenu_.Get() and skips the menu.
  trayMenu_.Reset(::CreatePopupMenu());
  const HMENU menu = trayMenu_.Get();
  if (menu == nullptr) return;
  // Command 0 adds a separator with no caption.
  const auto add = [menu](UINT command, const wchar_t* caption) {
    ::AppendMenuW(menu, command == 0 ? MF_SEPARATOR : MF_STRING, command, caption);
  };
  add(kShowMain, L"Kavelin");
  add(0, nullptr);
  add(kProtectOn, L"开启保护");
  add(kProtectOff, L"停止保护");
  add(0, nullptr);
  add(kRules, L"应用程序规则");
  add(kLog, L"查看日志");
  // Learning items exist only when there is a learning mode, and RunMenuCommand checks for it
  // again before acting on their ids.
  if (app_.Learning != nullptr) {
    add(0, nullptr);
    // If the submenu cannot be made, the span items are left out, but the end and review items are
    // still added.
    if (const HMENU spans = ::CreatePopupMenu()) {
      for (std::size_t i = 0; i < kLearningSpans.size(); ++i) {
        ::AppendMenuW(spans, MF_STRING, kLearnFirst + i, platform::win32::Widen(kLearningSpans[i].Caption).c_str());
      }
      // The menu owns the submenu from here and destroys it with itself.
      ::AppendMenuW(menu, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(spans),
                    platform::win32::Widen(kLearningMenuText).c_str());
    }
    // The widened string only lives until the end of the statement. That is enough because
    // AppendMenuW copies MF_STRING text.
    add(kLearnEnd, platform::win32::Widen(kEndLearningText).c_str());
    add(kLearnReview, platform::win32::Widen(kReviewLearningText).c_str());
  }
  add(0, nullptr);
  add(kSettings, L"设置...");
  add(kAbout, L"关于");
  add(0, nullptr);
  add(kExit, L"退出");
  ::SetMenuDefaultItem(menu, kShowMain, FALSE);
}

HICON MainWindow::IconOf(TrayPicture picture) const noexcept { return trayIcons_[static_cast<int>(picture)].Get(); }

// A missing callback or an empty notice shows no balloon.
void MainWindow::ShowNotice() noexcept {
  if (!app_.TakeNotice) return;
  try {
    const std::string notice = app_.TakeNotice();
    if (!notice.empty()) tray_.ShowBalloon(Handle(), notice, kNoticeTitle);
  } catch (...) {
    // No memory for the text: the diagnostics have it all the same.
  }
}

// Adds the icon rather than modifying it. That suits both the start and TaskbarCreated, when the
// taskbar holds no icon of this program.
void MainWindow::RefreshTrayIcon() noexcept {
  try {
    const TrayLook look = model_.TrayLookOfSetting();
    tray_.Add(Handle(), IconOf(look.Picture), look.Tip);
  } catch (...) {
    // Called from the system's callbacks: Kavelin runs on without its icon
    // until the taskbar is made again.
    diagnostics::Note({.Source = "tray", .What = "showing the tray icon failed"});
  }
}

// Texts, colours, visibility, check marks and underlines are set on every call. For example, when
// TrayChanges moves from 3 to 4, the icon is modified once, and a later Apply that still sees 4
// leaves it alone.
void MainWindow::Apply() {
  SetText(C::ProtectionSwitch, model_.StatusCaption());
  SetColour(C::ProtectionSwitch, model_.StatusColour());
  SetVisible(C::StartIcon, model_.StartPictureInFront());
  SetVisible(C::StopIcon, !model_.StartPictureInFront());
  const char* notice = model_.Notice();
  // A null notice leaves the old text in place but hides the control.
  if (notice != nullptr) SetText(C::ElevationNotice, notice);
  SetVisible(C::ElevationNotice, notice != nullptr);
  if (const HMENU menu = trayMenu_.Get()) {
    ::CheckMenuItem(menu, kProtectOn, MF_BYCOMMAND | (model_.ProtectOnItemChecked() ? MF_CHECKED : MF_UNCHECKED));
    ::CheckMenuItem(menu, kProtectOff, MF_BYCOMMAND | (model_.ProtectOffItemChecked() ? MF_CHECKED : MF_UNCHECKED));
  }
  // Index i is the model's link number, in kLinks order.
  for (int i = 0; i < kLinkCount; ++i) SetUnderline(kLinks[static_cast<std::size_t>(i)], model_.LinkUnderlined(i));
  for (const MainTimer timer : kTimers) ApplyTimer(timer);
  if (model_.TrayChanges() != appliedTrayChanges_) {
    appliedTrayChanges_ = model_.TrayChanges();
    tray_.Modify(Handle(), IconOf(model_.Tray().Picture), model_.Tray().Tip);
  }
  if (model_.SweepLine() != drawnSweep_) {
    drawnSweep_ = model_.SweepLine();
    Redraw(C::Shield);
  }
}

// When building the text fails, Apply is skipped too. The next rules-timer tick tries again.
void MainWindow::ApplyLearning() {
  if (app_.Learning == nullptr) return;
  try {
    model_.SetLearningText(app_.Learning->StateText());
  } catch (...) {
    return;  // no memory for the text: said at the next look
  }
  // The end item can only be chosen while learning mode is on.
  if (const HMENU menu = trayMenu_.Get()) {
    ::EnableMenuItem(menu, kLearnEnd, MF_BYCOMMAND | (app_.Learning->On() ? MF_ENABLED : MF_GRAYED));
  }
  Apply();
}

void MainWindow::OpenLearningReview(bool evenWhenEmpty) {
  if (app_.OpenLearningReview) app_.OpenLearningReview(evenWhenEmpty);
}

// Examples: applied off and wanted on at 500 starts the timer; wanted on at 250 while running
// calls StartTimer again with the new interval; wanted off stops it only if it was started, so a
// timer that never ran is never stopped.
void MainWindow::ApplyTimer(MainTimer timer) {
  const TimerState wanted = model_.Timer(timer);
  TimerState& applied = appliedTimers_[static_cast<int>(timer)];
  if (wanted == applied) return;
  if (wanted.Enabled) {
    StartTimer(static_cast<int>(timer), wanted.Interval);
  } else if (applied.Enabled) {
    StopTimer(static_cast<int>(timer));
  }
  applied = wanted;
}

void MainWindow::ShowMainWindow(bool show) {
  const HWND window = Handle();
  if (!show) {
    ::ShowWindow(window, SW_HIDE);
    return;
  }
  // A hidden window is first shown minimized and then restored, so it ends up restored and in
  // front whether it was hidden or minimized.
  if (!::IsWindowVisible(window)) ::ShowWindow(window, SW_MINIMIZE);
  ::ShowWindow(window, SW_RESTORE);
  ::SetForegroundWindow(window);
}

void MainWindow::OnClick(const ui::ControlSpec& control) {
  if (IdOf(control) == C::ProtectionSwitch) {
    model_.ClickStatusLink();
    // The switch's click only changes the model; Apply shows the result.
    Apply();
  } else if (IsLink(control)) {
    const LinkTarget target = model_.ClickLink(control.Index);
    // Apply runs before OpenLink, so the model's new state is on screen before the other window
    // opens.
    Apply();
    OpenLink(target);
  }
}

void MainWindow::OnLinkHover(const ui::ControlSpec& link) {
  // A link that is already underlined is skipped, so repeated hover events do not call Apply
  // again.
  if (!IsLink(link) || model_.LinkUnderlined(link.Index)) return;
  model_.HoverLink(link.Index);
  Apply();
}

void MainWindow::OnMouseMove(POINT clientPixels) {
  const auto panel = ControlPlace(C::StatusFrame);
  // The panel's place is in twips, so the cursor is converted before the test; the right and
  // bottom edges count as outside.
  const int x = ToTwips(clientPixels.x);
  const int y = ToTwips(clientPixels.y);
  if (x < panel.Left || y < panel.Top || x >= panel.Left + panel.Width || y >= panel.Top + panel.Height) return;
  // One underlined link is enough: ClearUnderline clears them, and one Apply shows it.
  for (int i = 0; i < kLinkCount; ++i) {
    if (model_.LinkUnderlined(i)) {
      model_.ClearUnderline();
      Apply();
      return;
    }
  }
}

void MainWindow::OpenLink(LinkTarget target) {
  // A target whose callback is absent does nothing; About is opened directly with the owner.
  switch (target) {
    case LinkTarget::About: settings::win32::OpenAboutWindow(app_.Owner); break;
    case LinkTarget::RuleManager:
      if (app_.OpenRuleManager) app_.OpenRuleManager();
      break;
    case LinkTarget::LogViewer:
      if (app_.OpenLogViewer) app_.OpenLogViewer();
      break;
    case LinkTarget::Settings:
      if (app_.OpenSettings) app_.OpenSettings();
      break;
  }
}

void MainWindow::OnTimer(int id) {
  // The rules timer returns before the model tick and the extra Apply. ApplyLearning already
  // applies the state when there is a learning mode.
  if (id == kRulesTimer) {
    // Learning mode that has run out ends here, and its review opens.
    if (app_.Learning != nullptr && app_.Learning->Check()) OpenLearningReview(false);
    ApplyLearning();
    if (app_.RefreshRules) app_.RefreshRules();
    if (app_.WriteKeptLog) app_.WriteKeptLog();
    ShowNotice();
    return;
  }
  // An id that matches no case still reaches Apply.
  switch (static_cast<MainTimer>(id)) {
    // The model is told whether the window is visible.
    case MainTimer::Animations: model_.TickAnimations(::IsWindowVisible(Handle()) != FALSE); break;
    case MainTimer::Blink: model_.TickBlink(); break;
    case MainTimer::Sweep: model_.TickSweep(); break;
  }
  Apply();
}

void MainWindow::OnDrawPicture(const ui::ControlSpec& control, HDC dc, const RECT& area) {
  if (IdOf(control) != C::Shield) return;
  const auto line = model_.SweepLine();
  if (!line) return;
  constexpr int kLineWidth = 5;
  // The pen is declared before the selection scope, so the scope is destroyed first and deselects
  // the pen before it is deleted.
  const ui::win32::UniqueGdiObject pen(::CreatePen(PS_SOLID, kLineWidth, ::GetSysColor(COLOR_BTNFACE)));
  if (!pen) return;
  const ui::win32::ScopedSelect drawWith(dc, pen.Get());
  // The model's line is an offset in twips from the picture's top.
  const int y = area.top + ToPixels(*line);
  ::MoveToEx(dc, area.left, y, nullptr);
  ::LineTo(dc, area.right, y);
}

void MainWindow::ShowTrayMenu() {
  const HMENU menu = trayMenu_.Get();
  if (menu == nullptr) return;
  // The message window, when open, takes the foreground and owns the menu instead of the main
  // window.
  const HWND foreground = messageWindow_.IsOpen() ? messageWindow_.Handle() : Handle();
  ::SetForegroundWindow(foreground);
  POINT cursor{};
  ::GetCursorPos(&cursor);
  // TPM_RETURNCMD returns the chosen id instead of posting WM_COMMAND, so the command runs here.
  const UINT command = static_cast<UINT>(::TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY,
                                                          cursor.x, cursor.y, 0, foreground, nullptr));
  // Lets the menu close properly when the user clicks elsewhere next time.
  ::PostMessageW(foreground, WM_NULL, 0, 0);
  if (command != 0) RunMenuCommand(command);
}

void MainWindow::RunMenuCommand(UINT command) {
  switch (command) {
    case kShowMain: ShowMainWindow(true); break;
    case kProtectOn:
    case kProtectOff:
      model_.ChooseProtectionItem(command == kProtectOn);
      Apply();
      break;
    case kRules:
    case kLog:
    case kAbout: {
      // These numbers follow kLinks (RulesLink 0, LogLink 1, SettingsLink 2, AboutLink 3), so
      // kAbout gives 3. Settings skips the model and opens directly.
      const int link = command == kRules ? 0 : command == kLog ? 1 : 3;
      const LinkTarget target = model_.ClickLink(link);
      Apply();
      OpenLink(target);
      break;
    }
    case kSettings: OpenLink(LinkTarget::Settings); break;
    case kExit: (void)RequestClose(CloseReason::ExitCommand); break;
    case kLearnEnd:
      // The review opens only when End reports true. The menu and text are refreshed either way.
      if (app_.Learning != nullptr && app_.Learning->End()) OpenLearningReview(false);
      ApplyLearning();
      break;
    case kLearnReview: OpenLearningReview(true); break;
    default:
      // With three spans, only ids kLearnFirst to kLearnFirst + 2 start learning mode; any other
      // id is ignored.
      if (app_.Learning != nullptr && command >= kLearnFirst && command < kLearnFirst + kLearningSpans.size()) {
        app_.Learning->Start(kLearningSpans[command - kLearnFirst].Seconds);
        ApplyLearning();
      }
      break;
  }
}

bool MainWindow::RequestClose(CloseReason reason) {
  // Once the closing steps have run, every later request, such as a session end, counts as ending.
  if (exited_) return true;
  // While one question is on screen a second close request is turned away;
  // the first answer decides.
  if (deciding_) return false;
  deciding_ = true;
  CloseDecision decision = CloseDecision::Declined;
  try {
    // When there is no callback, the number of undecided items passed on is 0.
    decision = DecideClose(reason, app_.Undecided ? app_.Undecided() : 0, app_.Boxes, model_.ProtectionLocked());
  } catch (...) {
    // Stopped here so that the next request is asked again: Kavelin stays.
    diagnostics::Note({.Source = "exit", .What = "asking whether to exit failed"});
  }
  // The guard is cleared before acting on the answer, so a later request is asked again.
  deciding_ = false;
  switch (decision) {
    case CloseDecision::HideWindow: ShowMainWindow(false); return false;
    case CloseDecision::Refused:
    case CloseDecision::Declined: return false;
    case CloseDecision::ExitEndingWaiting:
      // Those that joined while the question was open are ended too.
      if (app_.EndUndecided) app_.EndUndecided();
      [[fallthrough]];
    case CloseDecision::Exit:
      // The destroy is posted, not done here, so the handler that asked finishes first. Returning
      // true lets WM_QUERYENDSESSION answer TRUE.
      RunExit();
      ::PostMessageW(Handle(), kFinishExitMessage, 0, 0);
      return true;
  }
  return false;
}

void MainWindow::SetProtectionLocked(bool locked) {
  model_.SetProtectionLocked(locked);
  Apply();
}

void MainWindow::EndForHandOver() noexcept { ::PostMessageW(Handle(), kHandOverMessage, 0, 0); }

void MainWindow::RunExit() noexcept {
  // exited_ is set before the steps run, so RequestClose and the hand-over message treat the
  // program as ending from now on.
  exited_ = true;
  const HWND self = Handle();
  const std::function<void()> steps[] = {
      [self] {
        // The list is held by value, so destroying forms while looping does not change what is
        // being iterated.
        const auto forms = ui::win32::Form::OpenForms();
        for (auto it = forms.rbegin(); it != forms.rend(); ++it) {
          if ((*it)->Handle() != self) ::DestroyWindow((*it)->Handle());
        }
      },
      [this] { app_.Mutex.Release(); },
      [this] { tray_.Delete(); },
      [this, self] {
        // hooked_ stays true if the unhook fails, and the destructor then tries again.
        if (hooked_) hooked_ = !UnhookMainWindow(self, TrayWindowProc);
      },
      [this] { (void)SaveSettings(app_.Profile, app_.Launch.ProgramDirectory, app_.AppSettings); },
  };
  // The steps run in the listed order: other forms, the mutex, the tray icon, the hook, then the
  // settings.
  RunClosingSteps(steps);
}

LRESULT MainWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SYSCOMMAND:
      // The low four bits of SC_ values are used by the system, so they are masked off before
      // comparing.
      if ((wParam & 0xFFF0) == SC_CLOSE) {
        (void)RequestClose(CloseReason::UserClosedWindow);
        return 0;
      }
      break;
    case WM_CLOSE:
      // The window's own close box and menu arrive as SC_CLOSE above; a bare
      // close request comes from outside, as a task manager sends it.
      (void)RequestClose(CloseReason::OutsideRequest);
      return 0;
    case WM_QUERYENDSESSION: return RequestClose(CloseReason::SessionEnding) ? TRUE : FALSE;
    case WM_ENDSESSION:
      // The window is destroyed only when the session really ends and the closing steps have
      // already run.
      if (wParam != FALSE && exited_) ::DestroyWindow(Handle());
      return 0;
    case kFinishExitMessage: ::DestroyWindow(Handle()); return 0;
    case kHandOverMessage:
      // A hand-over that arrives after an exit does nothing.
      if (!exited_) {
        RunExit();
        ::PostMessageW(Handle(), kFinishExitMessage, 0, 0);
      }
      return 0;
    // Ends the message loop once the window is gone.
    case WM_DESTROY: ::PostQuitMessage(0); return 0;
    default: break;
  }
  return DefaultHandling(message, wParam, lParam);
}

LRESULT CALLBACK MainWindow::TrayWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                            DWORD_PTR data) noexcept {
  try {
    auto* self = reinterpret_cast<MainWindow*>(data);
    // ShowTrayMenu posts WM_NULL, which is 0. Without the non-zero test, a failed registration
    // would make every WM_NULL re-add the icon.
    if (message == self->taskbarCreated_ && message != 0) {
      self->RefreshTrayIcon();
    } else if (message == kTrayCallbackMessage) {
      // lParam carries the mouse message that happened on the icon.
      switch (static_cast<UINT>(lParam)) {
        case WM_RBUTTONUP: self->ShowTrayMenu(); break;
        case WM_LBUTTONDBLCLK: self->ShowMainWindow(true); break;
        default: break;
      }
    }
  } catch (...) {
    // Nothing may unwind into user32: the click on the icon is lost.
    diagnostics::Note({.Source = "tray", .What = "handling a click on the tray icon failed"});
  }
  // Every message is passed on, so the window's own procedure still sees tray callbacks and
  // TaskbarCreated.
  return ::DefSubclassProc(window, message, wParam, lParam);
}

}  // namespace kavelin::app::win32
