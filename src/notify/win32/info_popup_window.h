#pragma once
// The information pop-up as the view of InfoPopup: a window made for
// each appearance and destroyed when it has faded out or is closed. This
// object lives for the whole run and is what the callers announce through.
#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

#include "notify/info_announcer.h"
#include "notify/info_popup.h"
#include "notify/info_popup_table.h"
#include "ui/win32/form.h"
#include "ui/win32/window_handles.h"

namespace kavelin::notify::win32 {

class InfoPopupWindow;

class InfoForm final : public ui::win32::FormOf<InfoPopupControl> {
 public:
  explicit InfoForm(InfoPopupWindow& owner) noexcept : owner_(owner) {}

 private:
  void OnCreated() override;
  void OnMouseMove(POINT clientPixels) override;
  void OnTimer(int id) override;
  void OnDrawPicture(const ui::ControlSpec& control, HDC dc, const RECT& area) override;
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

  // What lies under a point of the window. The labels and the picture take
  // the mouse themselves: only the background and the message take part in
  // the hold, and only the background starts a drag.
  enum class Part : std::uint8_t { Background, Title, Icon, Close, ArrowUp, ArrowDown };
  [[nodiscard]] Part PartAt(POINT clientPixels) const noexcept;
  // A left button pressed and released over the same "x" or arrow is its click.
  void ButtonDown(POINT clientPixels, bool left, bool doubleClick);
  void ButtonUp(POINT clientPixels);

  void Paint(HDC dc);
  // The arrow under the point (twips on the window): 0 up, 1 down, -1 none.
  [[nodiscard]] int ArrowAt(POINT clientPixels) const noexcept;
  static LRESULT CALLBACK MessageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                      DWORD_PTR data) noexcept;

  InfoPopupWindow& owner_;
  ui::win32::UniqueGdiObject arrowFont_;
  std::optional<Part> pressed_;  // the left button went down over it
};

class InfoPopupWindow final : public InfoPopupView, public InfoAnnouncer {
 public:
  // owner keeps the pop-up off the taskbar.
  explicit InfoPopupWindow(HWND owner) noexcept : owner_(owner) {}

  void ShowInfo(const LogRecord& record) noexcept override { popup_.ShowInfo(record); }
  // Closes the pop-up at once, as "x" does (the settings dialog, the exit).
  void Close() noexcept { popup_.Close(); }
  [[nodiscard]] bool InfoVisible() const noexcept { return popup_.InfoVisible(); }
  [[nodiscard]] HWND Handle() const noexcept { return form_.Handle(); }

  void ScreenSize(std::int32_t& width, std::int32_t& height) noexcept override;
  bool Create(TwipPoint place) noexcept override;
  void SetMessage(const std::string& text, const std::string& outcome) noexcept override;
  void SetIcon(InfoIcon icon) noexcept override;
  void SetAlpha(std::int32_t alpha) noexcept override;
  void ShowWithoutActivation() noexcept override;
  void SetFadeTimer(bool on) noexcept override;
  void RestartHoldTimer() noexcept override;
  void StopHoldTimer() noexcept override;
  void ScrollText(bool down) noexcept override;
  void Destroy(TwipPoint& place) noexcept override;

 private:
  friend class InfoForm;

  HWND owner_;
  InfoForm form_{*this};
  InfoPopup popup_{*this};
  InfoIcon icon_ = InfoIcon::Allow;
  ui::win32::UniqueIcon icons_[2];
  bool fadeTimerOn_ = false;
};

}  // namespace kavelin::notify::win32
