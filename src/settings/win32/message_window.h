#pragma once
// frm_Msg: an invisible window of zero size that is made the foreground
// window right before the tray menu opens, so that the menu closes when the
// user clicks elsewhere.
#include "ui/win32/form.h"

namespace kavelin::settings::win32 {

class MessageWindow final : public ui::win32::Form {
 public:
  // Loads the window without ever showing it.
  bool Open(HWND owner);
};

}  // namespace kavelin::settings::win32
