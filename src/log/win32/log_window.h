#pragma once
// The log viewer "日志" as the view of LogViewer, a virtual list
// that asks for the rows it draws, each row's icon looked up once per
// distinct file. Made each time it opens, destroyed when it closes.
#include <windows.h>

#include <string>

#include "settings/settings.h"
#include "log/log_viewer.h"

namespace kavelin::log::win32 {

// Opens the viewer over Log.dat, or brings it forward when it is open
// already. owner keeps it off the taskbar.
void OpenLogViewer(HWND owner, const LogViewerServices& services, Settings& settings,
                   const std::string& programDirectory);

}  // namespace kavelin::log::win32
