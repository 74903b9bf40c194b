/*
 * Runs the system's open and save dialogs and returns the chosen path as UTF-8. All three public
 * functions go through RunDialog, which widens title and folder, fills one OPENFILENAMEW and calls
 * the open or save dialog. Opening always filters for programs; saving takes a filter and default
 * extension, text files unless told otherwise.
 */
#include "ui/win32/file_dialogs.h"

#include <commdlg.h>

#include "platform/win32/wide_text.h"

namespace kavelin::ui::win32 {

using platform::win32::Narrow;
using platform::win32::Widen;

namespace {

// The longest path Windows takes, with its NUL.
constexpr DWORD kPathBuffer = 32768;

// Filters are pairs of NUL-ended texts, ended by one more NUL.
constexpr wchar_t kProgramFilter[] = L"可执行文件\0*.exe;*.com;*.bat;*.cmd;*.pif;*.scr\0";
constexpr wchar_t kTextFilter[] = L"文本文件 (*.txt)\0*.txt\0";
constexpr wchar_t kRegFilter[] = L"注册表文件 (*.reg)\0*.reg\0";

std::string RunDialog(HWND owner, const std::string& title, bool save, const std::string& folder,
                      const wchar_t* saveFilter = kTextFilter, const wchar_t* saveExtension = L"txt") {
  // Filled with NULs so the dialog starts with no file name; nMaxFile tells it how much room there
  // is.
  std::wstring file(kPathBuffer, L'\0');
  const std::wstring wideTitle = Widen(title);
  const std::wstring wideFolder = Widen(folder);
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof(dialog);
  dialog.hwndOwner = owner;
  dialog.hInstance = ::GetModuleHandleW(nullptr);
  dialog.lpstrFilter = save ? saveFilter : kProgramFilter;
  dialog.lpstrFile = file.data();
  dialog.nMaxFile = kPathBuffer;
  dialog.lpstrTitle = wideTitle.c_str();
  dialog.lpstrInitialDir = wideFolder.empty() ? nullptr : wideFolder.c_str();
  dialog.lpstrDefExt = save ? saveExtension : nullptr;
  // The working folder stays where it was whatever folder the user visits.
  dialog.Flags = OFN_EXPLORER | OFN_OVERWRITEPROMPT | OFN_NOCHANGEDIR;
  const BOOL chosen = save ? ::GetSaveFileNameW(&dialog) : ::GetOpenFileNameW(&dialog);
  // FALSE covers a cancel and a failure alike, so both give an empty string.
  if (!chosen) return {};
  // The buffer keeps its full size, so only the text up to the first NUL is the path.
  return Narrow(std::wstring_view(file.c_str()));
}

}  // namespace

std::string OpenFileDialog(HWND owner, const std::string& title) { return RunDialog(owner, title, false, {}); }

std::string SaveFileDialog(HWND owner, const std::string& title, const std::string& folder) {
  return RunDialog(owner, title, true, folder);
}

std::string SaveRegFileDialog(HWND owner, const std::string& title) {
  return RunDialog(owner, title, true, {}, kRegFilter, L"reg");
}

}  // namespace kavelin::ui::win32
