#pragma once
// The main window: the status panel with the protection switch and the
// links, and the hub behind the scenes: it owns the tray icon and its menu,
// and the exit. Its state and decisions live in MainWindowModel; this
// view shows them and passes the events on.
#include <windows.h>
#include <commctrl.h>

#include <array>
#include <functional>

#include "app/exit_sequence.h"
#include "app/main_window_model.h"
#include "app/win32/app_context.h"
#include "app/win32/tray_icon.h"
#include "settings/win32/message_window.h"
#include "app/main_window_table.h"
#include "ui/win32/form.h"
#include "ui/win32/window_handles.h"

namespace kavelin::app::win32 {

class MainWindow final : public ui::win32::FormOf<MainControl> {
 public:
  MainWindow(AppContext& app, ProtectionWatch& watch);
  ~MainWindow() override;

  // Creates and sets up the window, switches protection on when the setting
  // says so, and shows the window unless Kavelin starts with only its icon.
  bool Open();
  // Shows (restored, in front) or hides the window.
  void ShowMainWindow(bool show);
  // Ends Kavelin as its exit does, without asking, once the message being
  // handled now is done: the copy installed for all users takes over.
  void EndForHandOver() noexcept;
  // Group Policy's ProtectionLocked, at the start and whenever it changes.
  void SetProtectionLocked(bool locked);

 private:
  void OnClick(const ui::ControlSpec& control) override;
  void OnLinkHover(const ui::ControlSpec& link) override;
  void OnMouseMove(POINT clientPixels) override;
  void OnTimer(int id) override;
  void OnDrawPicture(const ui::ControlSpec& control, HDC dc, const RECT& area) override;
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

  void InitSet();
  void BuildTrayMenu();
  void Apply();
  // Learning mode's line and tip, and whether "结束学习模式" can be chosen.
  void ApplyLearning();
  void OpenLearningReview(bool evenWhenEmpty);
  void ApplyTimer(MainTimer timer);
  void OpenLink(LinkTarget target);
  void RefreshTrayIcon() noexcept;
  // Shows in a balloon what there is to tell of Kavelin's own slowness.
  void ShowNotice() noexcept;
  [[nodiscard]] HICON IconOf(TrayPicture picture) const noexcept;
  void ShowTrayMenu();
  void RunMenuCommand(UINT command);
  // Answers a close request; true when the program is ending.
  bool RequestClose(CloseReason reason);
  void RunExit() noexcept;
  static LRESULT CALLBACK TrayWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                         DWORD_PTR data) noexcept;

  AppContext& app_;
  MainWindowModel model_;
  TrayIcon tray_;
  settings::win32::MessageWindow messageWindow_;
  ui::win32::UniqueMenu trayMenu_;
  std::array<ui::win32::UniqueIcon, 3> trayIcons_;
  std::array<TimerState, 6> appliedTimers_{};
  std::uint32_t appliedTrayChanges_ = 0;
  std::optional<int> drawnSweep_;
  UINT taskbarCreated_ = 0;
  bool hooked_ = false;
  bool deciding_ = false;  // a close question is on screen
  bool exited_ = false;    // the closing steps have run
};

}  // namespace kavelin::app::win32
