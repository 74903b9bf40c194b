#pragma once
// The information pop-up as the settings dialog closes it, when "显示信息窗口"
// was cleared while one is on screen. Window thread only.

#include "notify/win32/info_popup_window.h"
#include "settings/settings_dialog.h"

namespace kavelin::app::win32 {

class PopupSwitch final : public settings::InfoPopupSwitch {
 public:
  explicit PopupSwitch(notify::win32::InfoPopupWindow& popup) : popup_(popup) {}
  [[nodiscard]] bool InfoVisible() const noexcept override { return popup_.InfoVisible(); }
  void Close() noexcept override { popup_.Close(); }

 private:
  notify::win32::InfoPopupWindow& popup_;
};

}  // namespace kavelin::app::win32
