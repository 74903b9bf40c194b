#pragma once
// The system's common dialogs for choosing a file to open or a place to save.
// The dialogs are modal to the caller's window. Paths of any length the
// system allows come back (a buffer of 32,768 characters).
#include <windows.h>

#include <string>

namespace kavelin::ui::win32 {

// "可执行文件" (*.exe;*.com;*.bat;*.cmd;*.pif;*.scr). The chosen path, or
// empty when the user cancelled. The file need not exist: the caller checks.
// Both throw when out of memory, which is the caller's to note, not a cancel.
[[nodiscard]] std::string OpenFileDialog(HWND owner, const std::string& title);
// "文本文件 (*.txt)", a name without extension gets ".txt", and replacing an
// existing file is asked first. It opens in folder, or where the system
// chooses when that is empty. The chosen path, or empty when the user cancelled.
[[nodiscard]] std::string SaveFileDialog(HWND owner, const std::string& title, const std::string& folder);
// The same for a registry file (.reg).
[[nodiscard]] std::string SaveRegFileDialog(HWND owner, const std::string& title);

}  // namespace kavelin::ui::win32
