#pragma once
// The settings dialog "设置" as the view of SettingsDialog. Made
// each time it opens, destroyed on OK, Cancel, Esc or the close box.
#include <windows.h>

#include <string>

#include "settings/settings.h"
#include "settings/settings_dialog.h"

namespace kavelin::settings::win32 {

// Opens the dialog over the settings in memory, or brings it forward when it
// is open already. owner keeps it off the taskbar.
void OpenSettingsWindow(HWND owner, const SettingsDialogServices& services, Settings& settings,
                        const std::string& programDirectory);

}  // namespace kavelin::settings::win32
