/*
 * Implements the outside driver for a running Kavelin.exe: temporary folders, a polling wait, a
 * started copy with its windows and tray menu, a shared-memory counting helper, tray tooltip
 * reading, process lookup, screenshots and Trust.dat bytes. A TempFolder comes first;
 * KavelinProcess copies Kavelin.exe into it, starts it with that folder as its working directory,
 * and ends it on destruction. Most waits go through WaitUntil, which probes a lambda that captures
 * the window or value it found. Cross-process reads of tooltips allocate a block in the other
 * process, write a record there, send the message and read the filled record back.
 */
#include "kavelin_driver.h"

#include "facts/file_facts.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/win32_file_system.h"
#include "rules/rule_record.h"

#include "watch/helper/watch_helper_shared.h"

#include <commctrl.h>
#include <commdlg.h>
#include <shellapi.h>
#include <tlhelp32.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <stdexcept>
#include <thread>

namespace kavelin::e2e {

namespace {

// SendTrayMouse posts the first value with the second as wParam. The destructor deletes the tray
// icon by the same id.
constexpr UINT kTrayCallbackMessage = 0x500;
constexpr UINT kTrayIconId = 1;

// The tray menu's items that can be chosen, top to bottom.
constexpr std::array<const wchar_t*, 11> kTrayItems = {L"Kavelin",  L"开启保护", L"停止保护",     L"应用程序规则",
                                                       L"查看日志", L"学习模式", L"结束学习模式", L"查看学习结果",
                                                       L"设置...",  L"关于",     L"退出"};

// Works depth first. Each entry is reset to normal attributes before removal, so read-only files
// and folders can go too. No result is checked, so an entry still in use simply stays, and so does
// its folder.
void RemoveTree(const std::wstring& folder) {
  WIN32_FIND_DATAW entry{};
  HANDLE find = ::FindFirstFileW((folder + L"\\*").c_str(), &entry);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = entry.cFileName;
      // The listing includes the folder itself and its parent. Recursing into them would delete
      // outside the tree.
      if (name == L"." || name == L"..") continue;
      const std::wstring path = folder + L"\\" + name;
      ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
      if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(path);
      } else {
        ::DeleteFileW(path.c_str());
      }
    } while (::FindNextFileW(find, &entry));
    ::FindClose(find);
  }
  ::RemoveDirectoryW(folder.c_str());
}

// Works in two passes: the call with no buffer returns the count of UTF-16 units, and the second
// call fills a string of exactly that size. Empty input returns early, because a zero-length
// conversion reports failure.
std::wstring Widen(const std::string& utf8) {
  if (utf8.empty()) return {};
  const int length = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), length);
  return wide;
}

}  // namespace

// ready runs before the first sleep, so a condition that already holds returns at once. The
// deadline is checked only after a false result, so ready runs at least once even with a zero
// timeout. With the defaults of 10 s and 20 ms, that is about 500 probes.
bool WaitUntil(const std::function<bool()>& ready, std::chrono::milliseconds timeout, std::chrono::milliseconds poll) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (!ready()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(poll);
  }
  return true;
}

namespace {
// A function-local static, built on first use. It holds the paths of TempFolder objects that exist
// now, in construction order.
std::vector<std::wstring>& LiveFolders() {
  static std::vector<std::wstring> folders;
  return folders;
}
}  // namespace

TempFolder::TempFolder() {
  wchar_t temp[MAX_PATH + 1] = {};
  ::GetTempPathW(MAX_PATH, temp);
  // The process id plus a running count keeps names apart within one test program and across test
  // programs running together: pid 4120's third folder is kavelin-e2e-4120-3. RemoveTree first
  // clears anything left under that name by an earlier program with the same pid.
  static unsigned counter = 0;
  path_ = std::wstring(temp) + L"kavelin-e2e-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
          std::to_wstring(++counter);
  RemoveTree(path_);
  if (!::CreateDirectoryW(path_.c_str(), nullptr)) throw std::runtime_error("cannot create a temporary folder");
  LiveFolders().push_back(path_);
}

TempFolder::~TempFolder() {
  auto& live = LiveFolders();
  // The path leaves the live list before the tree is removed, or kept when KAVELIN_KEEP_FOLDERS is
  // set.
  live.erase(std::remove(live.begin(), live.end(), path_), live.end());
  // Kept for a look afterwards when asked to (a measuring run being traced).
  const char* keep = std::getenv("KAVELIN_KEEP_FOLDERS");
  if (keep == nullptr || *keep == '\0') RemoveTree(path_);
}

std::vector<std::wstring> TempFolder::Live() { return LiveFolders(); }

std::string TempFolder::Read(const std::wstring& name) const {
  // Sharing read and write lets a file that Kavelin still holds open, such as Log.dat during a
  // test, be read while Kavelin runs.
  HANDLE file = ::CreateFileW(PathOf(name).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return {};
  std::string bytes;
  char buffer[4096];
  DWORD got = 0;
  while (::ReadFile(file, buffer, sizeof(buffer), &got, nullptr) && got > 0) bytes.append(buffer, got);
  ::CloseHandle(file);
  return bytes;
}

bool TempFolder::Exists(const std::wstring& name) const {
  return ::GetFileAttributesW(PathOf(name).c_str()) != INVALID_FILE_ATTRIBUTES;
}

void TempFolder::Write(const std::wstring& name, const std::string& bytes) const {
  // CREATE_ALWAYS replaces an existing file with these bytes alone. The share mode of 0 keeps
  // others out until the handle closes. The written count is not checked.
  HANDLE file = ::CreateFileW(PathOf(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot write a file");
  DWORD written = 0;
  ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  ::CloseHandle(file);
}

namespace {

// The flavour's build tree, for a program built two folders below it:
// <flavour>\tests\e2e\kavelin_e2e_tests.exe or <flavour>\bench\win32\<measure>.exe.
std::wstring FlavourFolder() {
  wchar_t self[MAX_PATH + 1] = {};
  ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring path = self;
  // Three cuts drop the file name and two folders: ...\flavour\tests\e2e\x.exe becomes
  // ...\flavour. With no backslash left, find_last_of gives npos and substr keeps the whole
  // string.
  for (int up = 0; up < 3; ++up) path = path.substr(0, path.find_last_of(L'\\'));
  return path;
}

}  // namespace

std::wstring BuiltKavelinPath() {
  // An empty KAVELIN_EXE counts as unset and falls back to the build tree.
  if (const wchar_t* given = _wgetenv(L"KAVELIN_EXE"); given != nullptr && *given != L'\0') return given;
  return FlavourFolder() + L"\\Kavelin.exe";
}

std::wstring BuiltRigFile(const std::wstring& name) { return FlavourFolder() + L"\\tests\\e2e\\" + name; }

// WATCH_HELPER_EXE is pasted onto the literal at compile time, so it must expand to a wide string
// literal.
std::wstring BuiltHelperPath() { return FlavourFolder() + L"\\tests\\watch\\" WATCH_HELPER_EXE; }

KavelinProcess::KavelinProcess(const TempFolder& folder, const std::wstring& arguments) {
  const std::wstring exe = folder.PathOf(L"Kavelin.exe");
  // A Kavelin.exe already in the folder is kept, so a test can place its own copy first. Only when
  // none exists is the built one copied.
  if (!folder.Exists(L"Kavelin.exe") && !::CopyFileW(BuiltKavelinPath().c_str(), exe.c_str(), FALSE)) {
    throw std::runtime_error("cannot copy Kavelin.exe");
  }
  std::wstring commandLine = L"\"" + exe + L"\"";
  if (!arguments.empty()) commandLine += L" " + arguments;
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION info{};
  if (!::CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.Path().c_str(),
                        &startup, &info)) {
    throw std::runtime_error("cannot start Kavelin.exe");
  }
  ::CloseHandle(info.hThread);
  process_ = info.hProcess;
  pid_ = info.dwProcessId;
}

KavelinProcess::~KavelinProcess() {
  if (process_ == nullptr) return;
  // A copy that already exited on its own is only closed. The icon removal and termination apply
  // only to a copy still running.
  if (Running()) {
    // A copy ended from outside would leave its icon behind in the
    // notification area, which only takes it away while its window exists.
    if (const HWND main = MainWindow()) {
      NOTIFYICONDATAW icon{};
      icon.cbSize = sizeof(icon);
      icon.hWnd = main;
      icon.uID = kTrayIconId;
      ::Shell_NotifyIconW(NIM_DELETE, &icon);
    }
    ::TerminateProcess(process_, 1);
    ::WaitForSingleObject(process_, 5000);
  }
  ::CloseHandle(process_);
}

// A zero-timeout wait returns WAIT_TIMEOUT only for an unsignalled, running process. A failed wait
// therefore reads as not running.
bool KavelinProcess::Running() const noexcept { return ::WaitForSingleObject(process_, 0) == WAIT_TIMEOUT; }

bool KavelinProcess::WaitUntilIdle(std::chrono::milliseconds timeout) const {
  // Zero means the copy reached input idle. A timeout or failure gives false.
  return ::WaitForInputIdle(process_, static_cast<DWORD>(timeout.count())) == 0;
}

bool KavelinProcess::WaitUntilGuarding() const {
  if (!WaitUntilIdle() || WaitForWindow(L"frm_Main") == nullptr) return false;
  ::Sleep(1000);  // protection is on once the main window has set up
  return true;
}

bool KavelinProcess::WaitForExit(std::chrono::milliseconds timeout) const {
  return ::WaitForSingleObject(process_, static_cast<DWORD>(timeout.count())) == WAIT_OBJECT_0;
}

DWORD KavelinProcess::ExitCode() const noexcept {
  // STILL_ACTIVE is preset, so a failing GetExitCodeProcess reads as still running.
  DWORD code = STILL_ACTIVE;
  ::GetExitCodeProcess(process_, &code);
  return code;
}

HWND KavelinProcess::FindWindowOf(const wchar_t* className, const wchar_t* caption) const {
  return FindTopWindow(pid_, className, caption, false);
}

HWND KavelinProcess::WaitForWindow(const wchar_t* className, const wchar_t* caption,
                                   std::chrono::milliseconds timeout) const {
  HWND found = nullptr;
  // The lambda assigns found on every probe, so the caller gets the last probe's window, or null
  // on timeout.
  WaitUntil([&] { return (found = FindWindowOf(className, caption)) != nullptr; }, timeout);
  return found;
}

void KavelinProcess::SendTrayMouse(UINT mouseMessage) const {
  ::PostMessageW(MainWindow(), kTrayCallbackMessage, kTrayIconId, mouseMessage);
}

bool KavelinProcess::ChooseTrayItem(const std::wstring& caption, const std::function<void()>& whileOpen) const {
  // The item's index in kTrayItems is the position passed to ChooseMenuItem, so the array must
  // list the menu's choosable items in menu order. An unlisted caption returns false before
  // anything is posted.
  const auto item = std::find(kTrayItems.begin(), kTrayItems.end(), caption);
  if (item == kTrayItems.end()) return false;
  SendTrayMouse(WM_RBUTTONUP);
  HWND menu = nullptr;
  // Waits for the same visible window class that WaitForMenu looks for. whileOpen then runs while
  // the menu is still open, before the choice is made.
  if (!WaitUntil([&] { return (menu = FindTopWindow(pid_, L"#32768", nullptr, true)) != nullptr; })) return false;
  if (whileOpen) whileOpen();
  return ChooseMenuItem(menu, static_cast<int>(item - kTrayItems.begin()));
}

HWND KavelinProcess::WaitForMenu(std::chrono::milliseconds timeout) const {
  HWND menu = nullptr;
  WaitUntil([&] { return (menu = FindTopWindow(pid_, L"#32768", nullptr, true)) != nullptr; }, timeout);
  return menu;
}

HWND KavelinProcess::WaitForMessageBox(std::chrono::milliseconds timeout) const {
  HWND box = nullptr;
  WaitUntil([&] { return (box = FindTopWindow(pid_, L"#32770", nullptr, true)) != nullptr; }, timeout);
  return box;
}

CountingProgram::CountingProgram(const TempFolder& folder) {
  // <flavour>\tests\e2e\kavelin_e2e_tests.exe -> <flavour>\tests\watch\kavelin_watch_helper.exe
  wchar_t self[MAX_PATH + 1] = {};
  ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring built = self;
  for (int up = 0; up < 2; ++up) built = built.substr(0, built.find_last_of(L'\\'));
  built += L"\\watch\\" WATCH_HELPER_EXE;
  const std::wstring path = folder.PathOf(L"counter.exe");
  // Each failure below returns early and leaves process_ or shared_ null. Started then reports
  // false; nothing throws.
  if (!::CopyFileW(built.c_str(), path.c_str(), FALSE)) return;

  static int serial = 0;
  const std::wstring map =
      L"kavelin-e2e-counter-" + std::to_wstring(::GetCurrentProcessId()) + L"-" + std::to_wstring(++serial);
  mapping_ =
      ::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(WatchHelperShared), map.c_str());
  if (mapping_ == nullptr) return;
  shared_ = ::MapViewOfFile(mapping_, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(WatchHelperShared));
  if (shared_ == nullptr) return;
  // This pointer into the view is valid only while shared_ stays mapped, which is the object's
  // lifetime. volatile makes each read in Counting reload the value.
  counter_ = &static_cast<WatchHelperShared*>(shared_)->Counter;
  std::wstring line = L"\"" + path + L"\" --map " + map + L" --count";
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION info{};
  if (::CreateProcessW(path.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) {
    ::CloseHandle(info.hThread);
    process_ = info.hProcess;
  }
}

CountingProgram::~CountingProgram() {
  // The helper is ended before the view is unmapped and the mapping closed.
  if (process_ != nullptr) {
    ::TerminateProcess(process_, 1);
    ::WaitForSingleObject(process_, 5000);
    ::CloseHandle(process_);
  }
  if (shared_ != nullptr) ::UnmapViewOfFile(shared_);
  if (mapping_ != nullptr) ::CloseHandle(mapping_);
}

bool CountingProgram::Counting() const {
  if (!Started()) return false;
  // Two reads 400 ms apart. Any change at all counts as counting.
  const std::int64_t before = *counter_;
  std::this_thread::sleep_for(400ms);
  return *counter_ != before;
}

std::vector<TrayText> ReadTrayTexts(const std::wstring& prefix) {
  std::vector<TrayText> texts;
  const HWND tray = ::FindWindowW(L"Shell_TrayWnd", nullptr);
  if (tray == nullptr) return texts;
  DWORD shellPid = 0;
  ::GetWindowThreadProcessId(tray, &shellPid);
  // These rights are exactly what VirtualAllocEx, WriteProcessMemory and ReadProcessMemory need in
  // the shell's process.
  HANDLE shell = ::OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, shellPid);
  if (shell == nullptr) return texts;
  // The tooltip controls live in the shell's process: the tool records and
  // their texts are exchanged through memory in that process.
  constexpr SIZE_T kTextOffset = 1024;
  constexpr SIZE_T kTextBytes = 1024;
  // One remote block holds the TTTOOLINFOW at offset 0 and the text buffer at offset 1024, which
  // is room for 512 wide characters.
  auto* remote =
      static_cast<char*>(::VirtualAllocEx(shell, nullptr, kTextOffset + kTextBytes, MEM_COMMIT, PAGE_READWRITE));
  if (remote != nullptr) {
    HWND tip = nullptr;
    // Walks every top-level tooltip window and keeps only the shell's.
    while ((tip = ::FindWindowExW(nullptr, tip, TOOLTIPS_CLASSW, nullptr)) != nullptr) {
      DWORD pid = 0;
      ::GetWindowThreadProcessId(tip, &pid);
      if (pid != shellPid) continue;
      const int count = static_cast<int>(::SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0));
      for (int i = 0; i < count; ++i) {
        TTTOOLINFOW tool{};
        tool.cbSize = sizeof(tool);
        tool.lpszText = reinterpret_cast<wchar_t*>(remote + kTextOffset);
        // The remote text is cleared before each enumeration, so a tool that fills in no text
        // reads back as empty rather than as the previous tool's text.
        const wchar_t nothing = L'\0';
        ::WriteProcessMemory(shell, remote + kTextOffset, &nothing, sizeof(nothing), nullptr);
        ::WriteProcessMemory(shell, remote, &tool, sizeof(tool), nullptr);
        if (!::SendMessageW(tip, TTM_ENUMTOOLSW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(remote))) continue;
        // The read stops one character short of the buffer, so text stays terminated even when the
        // remote text fills all 512 characters.
        wchar_t text[kTextBytes / sizeof(wchar_t)] = {};
        ::ReadProcessMemory(shell, remote + kTextOffset, text, sizeof(text) - sizeof(wchar_t), nullptr);
        TTTOOLINFOW filled{};
        ::ReadProcessMemory(shell, remote, &filled, sizeof(filled), nullptr);
        std::wstring value = text;
        // rfind at position 0 is a starts-with test. An empty prefix matches every tip.
        if (value.rfind(prefix, 0) == 0) {
          texts.push_back({value, ::IsWindowVisible(tip) != FALSE, filled.rect.right > filled.rect.left});
        }
      }
    }
    ::VirtualFreeEx(shell, remote, 0, MEM_RELEASE);
  }
  ::CloseHandle(shell);
  return texts;
}

std::vector<DWORD> ChildrenNamed(DWORD parentPid, const wchar_t* name) {
  std::vector<DWORD> found;
  // The parent is the one recorded when each process started. The name match ignores case.
  const HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return found;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = ::Process32FirstW(snapshot, &entry); more; more = ::Process32NextW(snapshot, &entry)) {
    if (entry.th32ParentProcessID == parentPid && ::lstrcmpiW(entry.szExeFile, name) == 0) {
      found.push_back(entry.th32ProcessID);
    }
  }
  ::CloseHandle(snapshot);
  return found;
}

std::wstring ImagePathOf(DWORD pid) {
  const HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  if (process == nullptr) return {};
  wchar_t image[MAX_PATH + 1] = {};
  // size goes in as the buffer length and comes back as the characters written, without the
  // terminator, so assign copies exactly the path.
  DWORD size = MAX_PATH + 1;
  std::wstring path;
  if (::QueryFullProcessImageNameW(process, 0, image, &size)) path.assign(image, size);
  ::CloseHandle(process);
  return path;
}

void EndChildrenNamed(DWORD parentPid, const wchar_t* name) {
  for (const DWORD pid : ChildrenNamed(parentPid, name)) {
    // A process that cannot be opened is skipped, and termination is not waited for.
    if (HANDLE process = ::OpenProcess(PROCESS_TERMINATE, FALSE, pid)) {
      ::TerminateProcess(process, 0);
      ::CloseHandle(process);
    }
  }
}

void SaveScreenshot(const std::string& name) {
  const char* folder = std::getenv("KAVELIN_SCREENSHOTS");
  if (folder == nullptr || *folder == '\0') return;
  const std::string target = std::string(folder) + "/" + name + ".png";
  const std::string part = std::string(folder) + "/" + name + ".part";
  // The Unix path is prefixed with the Z: drive and its slashes are turned into backslashes, so
  // Windows calls can check it.
  std::wstring windowsTarget = L"Z:" + Widen(target);
  std::replace(windowsTarget.begin(), windowsTarget.end(), L'/', L'\\');
  ::DeleteFileW(windowsTarget.c_str());
  // Wine starts Unix programs as well; ImageMagick takes the picture.
  std::wstring commandLine = Widen("sh -c \"mkdir -p '" + std::string(folder) + "' && import -window root png:'" +
                                   part + "' && mv '" + part + "' '" + target + "'\"");
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION info{};
  if (!::CreateProcessW(L"Z:\\bin\\sh", commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &info)) {
    return;
  }
  ::CloseHandle(info.hThread);
  ::CloseHandle(info.hProcess);
  // The wait is for the file to appear, up to 15 s. Nothing is reported if it never does.
  WaitUntil([&] { return ::GetFileAttributesW(windowsTarget.c_str()) != INVALID_FILE_ATTRIBUTES; }, 15s);
}

std::string TrustDatTrusting(const std::wstring& path) {
  platform::win32::Win32FileSystem files;
  RuleRecord rule;
  rule.Path.Assign(platform::win32::Narrow(path));
  // The hash is taken from the file as it is now, so the file must already be in place. The burst
  // test copies the helper before calling this.
  rule.Hash.Assign(GetFileMd5(files, platform::win32::Narrow(path)));
  rule.Kind = static_cast<std::int32_t>(RuleKind::TrustedProgram);
  const RuleRecordBytes record = EncodeRuleRecord(rule);
  return std::string(reinterpret_cast<const char*>(record.data()), record.size());
}

}  // namespace kavelin::e2e
