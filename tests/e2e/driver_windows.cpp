// The driver's window side: finding windows and controls across processes,
// reading their texts and lists, and clicking and choosing as a user would.
#include "kavelin_driver.h"

#include <commctrl.h>
#include <commdlg.h>

#include <algorithm>
#include <string>
#include <vector>

namespace kavelin::e2e {

namespace {

// Filter for one EnumWindows pass: a null ClassName or Caption matches any window, and Found stays
// null until the first window that passes every test.
struct WindowQuery {
  DWORD Pid;
  const wchar_t* ClassName;
  const wchar_t* Caption;
  bool VisibleOnly;
  HWND Found;
};

// Returning TRUE moves on to the next window and FALSE ends the walk at the first match. Class and
// caption must equal the query exactly, case included, unlike the child search below.
BOOL CALLBACK MatchWindow(HWND window, LPARAM data) {
  auto* query = reinterpret_cast<WindowQuery*>(data);
  DWORD pid = 0;
  ::GetWindowThreadProcessId(window, &pid);
  if (pid != query->Pid) return TRUE;
  if (query->ClassName != nullptr && ClassOf(window) != query->ClassName) return TRUE;
  if (query->Caption != nullptr && WindowText(window) != query->Caption) return TRUE;
  if (query->VisibleOnly && !::IsWindowVisible(window)) return TRUE;
  query->Found = window;
  return FALSE;
}

// Gathers every match in the order EnumChildWindows visits them, grandchildren included.
struct ChildQuery {
  const wchar_t* ClassName;
  const wchar_t* Text;
  std::vector<HWND> Found;
};

// Class names compare without regard to case and texts compare exactly. It always returns TRUE, so
// the walk never stops early and Found holds all matches.
BOOL CALLBACK MatchChild(HWND window, LPARAM data) {
  auto* query = reinterpret_cast<ChildQuery*>(data);
  if (query->ClassName != nullptr && _wcsicmp(ClassOf(window).c_str(), query->ClassName) != 0) return TRUE;
  if (query->Text != nullptr && WindowText(window) != query->Text) return TRUE;
  query->Found.push_back(window);
  return TRUE;
}

}  // namespace

// The first top-level window in EnumWindows order that belongs to pid and passes the other
// filters, or nullptr.
HWND FindTopWindow(DWORD pid, const wchar_t* className, const wchar_t* caption, bool visibleOnly) {
  WindowQuery query{pid, className, caption, visibleOnly, nullptr};
  ::EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&query));
  return query.Found;
}

// Posting position + 1 Downs reaches the item at that index, so position 0 chooses the top item.
// The result only tells that the menu hid within WaitUntil's time, not which item ran.
bool ChooseMenuItem(HWND menu, int position) {
  // The menu follows the keyboard: the first Down selects the top item, and
  // separators are stepped over.
  for (int i = 0; i <= position; ++i) ::PostMessageW(menu, WM_KEYDOWN, VK_DOWN, 0);
  ::PostMessageW(menu, WM_KEYDOWN, VK_RETURN, 0);
  return WaitUntil([&] { return !::IsWindowVisible(menu); });
}

// Posted rather than sent, so it returns before the control handles the click; client coordinates
// are packed as 16-bit values.
void RightClickAt(HWND control, POINT client) {
  ::PostMessageW(control, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(client.x, client.y));
  ::PostMessageW(control, WM_RBUTTONUP, 0, MAKELPARAM(client.x, client.y));
}

std::wstring WindowText(HWND window) {
  // Text longer than 511 characters is cut. A window that is hung or takes over 2 s leaves the
  // buffer zeroed, so the result is empty.
  wchar_t text[512] = {};
  // WM_GETTEXT reads other processes' windows too (GetWindowText does not for controls).
  ::SendMessageTimeoutW(window, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 2000, nullptr);
  return text;
}

// Class names are read up to 255 characters.
std::wstring ClassOf(HWND window) {
  wchar_t name[256] = {};
  ::GetClassNameW(window, name, 256);
  return name;
}

// The first match in enumeration order, or nullptr when nothing matches.
HWND FindChild(HWND parent, const wchar_t* className, const wchar_t* text) {
  ChildQuery query{className, text, {}};
  ::EnumChildWindows(parent, MatchChild, reinterpret_cast<LPARAM>(&query));
  return query.Found.empty() ? nullptr : query.Found.front();
}

std::vector<HWND> Children(HWND parent, const wchar_t* className) {
  ChildQuery query{className, nullptr, {}};
  ::EnumChildWindows(parent, MatchChild, reinterpret_cast<LPARAM>(&query));
  return query.Found;
}

// The first Static child that has text, so a Static without text in the box is passed over; empty
// if none has text.
std::wstring MessageBoxText(HWND box) {
  for (HWND child : Children(box, L"Static")) {
    std::wstring text = WindowText(child);
    if (!text.empty()) return text;
  }
  return {};
}

// BM_CLICK is posted, so the button's handler may not have run yet when this returns.
void ClickButton(HWND button) { ::PostMessageW(button, BM_CLICK, 0, 0); }

// Clicks at client point (2, 2), just inside the control's top-left corner.
void ClickControl(HWND control) {
  ::PostMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
  ::PostMessageW(control, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
}

namespace {

// Memory in another process, freed with the object.
class RemoteMemory {
 public:
  // If the owning process cannot be opened or the allocation fails, memory_ stays null and Valid()
  // is false. Callers check Valid() before At, Write or Read.
  RemoteMemory(HWND window, SIZE_T size) {
    DWORD pid = 0;
    ::GetWindowThreadProcessId(window, &pid);
    process_ = ::OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
    if (process_ != nullptr) {
      memory_ = static_cast<char*>(::VirtualAllocEx(process_, nullptr, size, MEM_COMMIT, PAGE_READWRITE));
    }
  }
  ~RemoteMemory() {
    if (memory_ != nullptr) ::VirtualFreeEx(process_, memory_, 0, MEM_RELEASE);
    if (process_ != nullptr) ::CloseHandle(process_);
  }
  RemoteMemory(const RemoteMemory&) = delete;
  RemoteMemory& operator=(const RemoteMemory&) = delete;
  // An address in the other process. It only makes sense as a pointer handed to that process's
  // window in a message and is never dereferenced here.
  [[nodiscard]] char* At(SIZE_T offset) const { return memory_ + offset; }
  [[nodiscard]] bool Valid() const { return memory_ != nullptr; }
  // Write and Read ignore failures, so a failed read leaves the caller's buffer as it was.
  void Write(SIZE_T offset, const void* data, SIZE_T size) const {
    ::WriteProcessMemory(process_, memory_ + offset, data, size, nullptr);
  }
  void Read(SIZE_T offset, void* data, SIZE_T size) const {
    ::ReadProcessMemory(process_, memory_ + offset, data, size, nullptr);
  }

 private:
  HANDLE process_ = nullptr;
  char* memory_ = nullptr;
};

// Remote buffer layout: the record (LVITEMW or RECT) sits at offset 0, and the text area starts at
// 1024. It holds 2048 wide characters, so a text buffer takes 1024 + 4096 = 5120 bytes.
constexpr SIZE_T kRecordBytes = 1024;
constexpr SIZE_T kTextChars = 2048;

}  // namespace

// The remote LVITEMW points the list at the remote text area. LVM_GETITEMTEXTW returns the
// characters copied without the NUL, and the count is clamped to 2048. For example, a result of 5
// reads 10 bytes back.
std::wstring ItemText(const RemoteMemory& remote, HWND list, int index, int column) {
  LVITEMW item{};
  item.iSubItem = column;
  item.pszText = reinterpret_cast<wchar_t*>(remote.At(kRecordBytes));
  item.cchTextMax = static_cast<int>(kTextChars);
  remote.Write(0, &item, sizeof(item));
  const auto length = static_cast<std::size_t>(
      ::SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(remote.At(0))));
  std::wstring text(std::min<std::size_t>(length, kTextChars), L'\0');
  if (!text.empty()) remote.Read(kRecordBytes, text.data(), text.size() * sizeof(wchar_t));
  return text;
}

// One remote buffer serves every row, and the LVITEMW is rewritten for each. The result is an
// empty vector if the list's process cannot be reached.
std::vector<std::wstring> ListTexts(HWND list, int column) {
  std::vector<std::wstring> texts;
  RemoteMemory remote(list, kRecordBytes + kTextChars * sizeof(wchar_t));
  if (!remote.Valid()) return texts;
  const int count = static_cast<int>(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) texts.push_back(ItemText(remote, list, i, column));
  return texts;
}

// Empty when the list's process cannot be reached.
std::wstring ListText(HWND list, int item, int column) {
  RemoteMemory remote(list, kRecordBytes + kTextChars * sizeof(wchar_t));
  return remote.Valid() ? ItemText(remote, list, item, column) : std::wstring();
}

// Uses a buffer of 1040 wide characters (MAX_PATH times 4) for the dialog's current folder; a
// non-positive reply gives an empty string.
std::wstring DialogFolder(HWND dialog) {
  constexpr SIZE_T kChars = MAX_PATH * 4;
  RemoteMemory remote(dialog, kChars * sizeof(wchar_t));
  if (!remote.Valid()) return {};
  const LRESULT length = ::SendMessageW(dialog, CDM_GETFOLDERPATH, kChars, reinterpret_cast<LPARAM>(remote.At(0)));
  if (length <= 0) return {};
  std::wstring folder(std::min<std::size_t>(static_cast<std::size_t>(length), kChars), L'\0');
  remote.Read(0, folder.data(), folder.size() * sizeof(wchar_t));
  // For example, "C:\x" comes back as length 5, and c_str() drops the copied NUL.
  return std::wstring(folder.c_str());  // the count takes in the NUL
}

// The stateMask names only the selected bit, so focus and the other state bits stay as they were.
// No text is involved, so the record area alone is allocated.
void SelectListItem(HWND list, int item, bool selected) {
  RemoteMemory remote(list, kRecordBytes);
  if (!remote.Valid()) return;
  LVITEMW change{};
  change.stateMask = LVIS_SELECTED;
  change.state = selected ? LVIS_SELECTED : 0;
  remote.Write(0, &change, sizeof(change));
  ::SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(remote.At(0)));
}

// In a list with checkboxes, state image 2 is checked and 1 is unchecked; the mask limits the
// change to the state image.
void CheckListItem(HWND list, int item, bool checked) {
  RemoteMemory remote(list, kRecordBytes);
  if (!remote.Valid()) return;
  LVITEMW change{};
  change.stateMask = LVIS_STATEIMAGEMASK;
  change.state = INDEXTOSTATEIMAGEMASK(checked ? 2 : 1);
  remote.Write(0, &change, sizeof(change));
  ::SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(remote.At(0)));
}

// This message takes no pointer, so no remote memory is needed.
int ListSelectedCount(HWND list) { return static_cast<int>(::SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0)); }

// The tab's rectangle is fetched into remote memory, read back, and its centre clicked. For
// example, left 10, right 70, top 2, bottom 22 gives (40, 12).
void ClickTab(HWND tabs, int tab) {
  RemoteMemory remote(tabs, kRecordBytes);
  if (!remote.Valid()) return;
  ::SendMessageW(tabs, TCM_GETITEMRECT, static_cast<WPARAM>(tab), reinterpret_cast<LPARAM>(remote.At(0)));
  RECT rect{};
  remote.Read(0, &rect, sizeof(rect));
  const LPARAM at = MAKELPARAM((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
  ::PostMessageW(tabs, WM_LBUTTONDOWN, MK_LBUTTON, at);
  ::PostMessageW(tabs, WM_LBUTTONUP, 0, at);
}

void RightClickControl(HWND control, int x, int y) {
  ::PostMessageW(control, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(x, y));
  ::PostMessageW(control, WM_RBUTTONUP, 0, MAKELPARAM(x, y));
}

// "#32768" is the system class of pop-up menus, so this finds the first visible menu that pid
// owns.
HWND VisibleMenu(DWORD pid) { return FindTopWindow(pid, L"#32768", nullptr, true); }

// Waits for the menu to appear. With downs 0 it cancels with Escape; otherwise the first Down
// selects the top item, so downs 1 chooses it. It returns false if no menu shows or the menu stays
// up.
bool ChooseFromPopupMenu(DWORD pid, int downs) {
  HWND menu = nullptr;
  if (!WaitUntil([&] { return (menu = VisibleMenu(pid)) != nullptr; })) return false;
  for (int i = 0; i < downs; ++i) ::PostMessageW(menu, WM_KEYDOWN, VK_DOWN, 0);
  ::PostMessageW(menu, WM_KEYDOWN, downs == 0 ? VK_ESCAPE : VK_RETURN, 0);
  return WaitUntil([&] { return !::IsWindowVisible(menu); });
}

}  // namespace kavelin::e2e
