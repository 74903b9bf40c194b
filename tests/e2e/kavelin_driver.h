#pragma once
// Drives a real Kavelin.exe from outside, as a user and Windows would: it
// starts a copy in a fresh folder, finds its windows by class and caption,
// clicks, chooses from the tray menu, answers message boxes and reads the
// files Kavelin writes. Later subsystems add their own steps here.
#include <windows.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kavelin::e2e {

using namespace std::chrono_literals;

// Polls every poll until ready() or the time is up; true when ready.
bool WaitUntil(const std::function<bool()>& ready, std::chrono::milliseconds timeout = 10s,
               std::chrono::milliseconds poll = 20ms);

// A new empty folder under the temporary folder, removed with its contents.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  [[nodiscard]] const std::wstring& Path() const noexcept { return path_; }
  [[nodiscard]] std::wstring PathOf(const std::wstring& name) const { return path_ + L"\\" + name; }
  // The bytes of a file, or empty when it is missing.
  [[nodiscard]] std::string Read(const std::wstring& name) const;
  [[nodiscard]] bool Exists(const std::wstring& name) const;
  void Write(const std::wstring& name, const std::string& bytes) const;
  // The folders that exist now, oldest first: what a failing case keeps.
  [[nodiscard]] static std::vector<std::wstring> Live();

 private:
  std::wstring path_;
};

// Kavelin.exe as built: beside the flavour's build tree, or KAVELIN_EXE.
[[nodiscard]] std::wstring BuiltKavelinPath();

// The watch tests' helper program as built, for a program of the same build
// two folders below the flavour's tree (tests\<folder>, bench\win32):
// <flavour>\tests\watch\kavelin_watch_helper.exe
[[nodiscard]] std::wstring BuiltHelperPath();

// A file the end-to-end rig builds beside its tests, by its path below
// <flavour>\tests\e2e ("kavelin_marker_program.exe", "planted\\version.dll").
[[nodiscard]] std::wstring BuiltRigFile(const std::wstring& name);

// One copy of Kavelin.exe in a folder, started with arguments.
class KavelinProcess {
 public:
  KavelinProcess(const TempFolder& folder, const std::wstring& arguments = L"");
  ~KavelinProcess();  // ends the copy if it still runs
  KavelinProcess(const KavelinProcess&) = delete;
  KavelinProcess& operator=(const KavelinProcess&) = delete;

  [[nodiscard]] bool Started() const noexcept { return process_ != nullptr; }
  [[nodiscard]] DWORD Pid() const noexcept { return pid_; }
  [[nodiscard]] bool Running() const noexcept;
  // Waits until the copy has set up its windows and waits for input.
  bool WaitUntilIdle(std::chrono::milliseconds timeout = 15s) const;
  // Waits until the copy has set up its main window and its protection is on.
  bool WaitUntilGuarding() const;
  bool WaitForExit(std::chrono::milliseconds timeout = 10s) const;
  [[nodiscard]] DWORD ExitCode() const noexcept;

  // A top-level window of this copy with that class (and caption, when given).
  [[nodiscard]] HWND FindWindowOf(const wchar_t* className, const wchar_t* caption = nullptr) const;
  HWND WaitForWindow(const wchar_t* className, const wchar_t* caption = nullptr,
                     std::chrono::milliseconds timeout = 10s) const;
  [[nodiscard]] HWND MainWindow() const { return FindWindowOf(L"frm_Main"); }

  // The tray: the icon's callback message as the notification area sends it.
  void SendTrayMouse(UINT mouseMessage) const;
  // Right-clicks the icon and chooses the menu item with that caption.
  bool ChooseTrayItem(const std::wstring& caption, const std::function<void()>& whileOpen = nullptr) const;

  // A message box of this copy: its text, and a click on one of its buttons.
  HWND WaitForMessageBox(std::chrono::milliseconds timeout = 10s) const;
  // A pop-up menu of this copy that is open now.
  HWND WaitForMenu(std::chrono::milliseconds timeout = 10s) const;

 private:
  HANDLE process_ = nullptr;
  DWORD pid_ = 0;
};

// A small program started by the test (not by Kavelin) that counts in
// memory it shares with the test, about once a millisecond: the watch's test
// helper, copied into the folder. Ended when the object goes.
class CountingProgram {
 public:
  explicit CountingProgram(const TempFolder& folder);
  ~CountingProgram();
  CountingProgram(const CountingProgram&) = delete;
  CountingProgram& operator=(const CountingProgram&) = delete;
  [[nodiscard]] bool Started() const noexcept { return process_ != nullptr && shared_ != nullptr; }
  // Whether the count goes on over a short while: it stops only when
  // something holds the program.
  [[nodiscard]] bool Counting() const;

 private:
  HANDLE mapping_ = nullptr;
  volatile const std::int64_t* counter_ = nullptr;
  void* shared_ = nullptr;
  HANDLE process_ = nullptr;
};

// Trust.dat holding one rule that trusts the program at path by its hash, as
// the bytes to write beside Kavelin.exe.
[[nodiscard]] std::string TrustDatTrusting(const std::wstring& path);

// Window facts and actions that work across processes.
[[nodiscard]] std::wstring WindowText(HWND window);
[[nodiscard]] std::wstring ClassOf(HWND window);
// The first top-level window of process pid with that class and caption
// (either nullptr for any), only visible ones when visibleOnly.
[[nodiscard]] HWND FindTopWindow(DWORD pid, const wchar_t* className, const wchar_t* caption, bool visibleOnly);
// The first child of that class whose text is text (any text when nullptr).
[[nodiscard]] HWND FindChild(HWND parent, const wchar_t* className, const wchar_t* text = nullptr);
[[nodiscard]] std::vector<HWND> Children(HWND parent, const wchar_t* className);
// The text of a message box: its STATIC message.
[[nodiscard]] std::wstring MessageBoxText(HWND box);
void ClickButton(HWND button);
// Chooses an item of an open pop-up menu by the keyboard, as a user would:
// position counts the items from 0, separators left out. Waits until the menu
// has closed.
bool ChooseMenuItem(HWND menu, int position);
// A right click on a point of a control's client area, as the mouse gives it.
void RightClickAt(HWND control, POINT client);
// A left click on a control, as the mouse gives it.
void ClickControl(HWND control);

// List views, tab strips and menus of another process: their records are
// exchanged through memory in that process.
// The texts of a list view's column, top to bottom.
[[nodiscard]] std::vector<std::wstring> ListTexts(HWND list, int column = 0);
// The text of one item's column.
[[nodiscard]] std::wstring ListText(HWND list, int item, int column = 0);
// Selects (or deselects) one item, or every item with item -1.
void SelectListItem(HWND list, int item, bool selected = true);
[[nodiscard]] int ListSelectedCount(HWND list);
// Ticks (or clears) the check box of one item of a list view with check boxes.
void CheckListItem(HWND list, int item, bool checked = true);
// A left click on a tab, as the mouse gives it; the strip reports the change.
void ClickTab(HWND tabs, int tab);
// A right click on a point of a control (client pixels).
void RightClickControl(HWND control, int x, int y);
// The menu this process pops up next: chooses the item reached after downs
// presses of Down (the first selects the top item; separators are stepped
// over, disabled items are not), or closes it when downs is 0.
bool ChooseFromPopupMenu(DWORD pid, int downs);
// The pop-up menu this process shows now, or null.
[[nodiscard]] HWND VisibleMenu(DWORD pid);

// The tips and balloons the notification area shows now for the icons that
// start with prefix, read from the taskbar's tooltip controls.
struct TrayText {
  std::wstring Text;
  bool Visible = false;  // on screen now (a balloon)
  bool OnIcon = false;   // the tip of an icon the notification area shows; the
                         // tips of icons taken away stay behind without a place
};
[[nodiscard]] std::vector<TrayText> ReadTrayTexts(const std::wstring& prefix);

// The PIDs of the running processes named name whose recorded parent is parentPid.
[[nodiscard]] std::vector<DWORD> ChildrenNamed(DWORD parentPid, const wchar_t* name);
// The image path of a running process, or empty.
[[nodiscard]] std::wstring ImagePathOf(DWORD pid);
// Ends them, such as the Explorer windows that "定位" opens.
void EndChildrenNamed(DWORD parentPid, const wchar_t* name);

// The folder a common file dialog of another process shows now, or empty.
[[nodiscard]] std::wstring DialogFolder(HWND dialog);

// Saves a PNG of the virtual desktop as name.png in the folder named by
// KAVELIN_SCREENSHOTS; nothing when it is not set or cannot be reached.
void SaveScreenshot(const std::string& name);

}  // namespace kavelin::e2e
