#pragma once
// The clipboard as plain text.
#include <windows.h>

#include <string>

namespace kavelin::ui::win32 {

// Empties the clipboard, then puts the text on it as Unicode text (Windows
// offers it as ANSI text too). Each step's errors are ignored.
void SetClipboardText(HWND owner, const std::string& utf8) noexcept;

}  // namespace kavelin::ui::win32
