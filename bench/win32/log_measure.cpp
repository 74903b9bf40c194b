// Measures the log viewer of the real Kavelin.exe under Windows (or Wine):
//
//   kavelin_log_measure RECORDS...
//     For each count, writes a Log.dat of that many records over 200 distinct
//     programs (the first 200 programs under the Windows folder, so that every
//     icon is a real one) into a fresh folder, starts Kavelin.exe there with
//     protection off, and opens "查看日志" from the tray. It prints the time
//     from the menu choice to the window showing its status line "日志-> N"
//     with the list filled, Kavelin's memory (private bytes, or the working
//     set where Wine reports none) before and while the viewer is open (after
//     the list was scrolled through to its last row), and the
//     time "保存日志..." takes for all rows from the save dialog's OK to the
//     viewer answering again, with the size of the file written.
//
// Built beside the end-to-end rig, whose driver it uses to start and find
// Kavelin's windows.
#include <windows.h>
#include <commctrl.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "e2e/kavelin_driver.h"
#include "log/log_record.h"
#include "platform/win32/wide_text.h"

namespace kavelin::e2e {
namespace {

constexpr int kPrograms = 200;
// "保存日志..." among the context menu's items, separators left out.
constexpr int kSaveItem = 4;

std::int64_t Now() {
  LARGE_INTEGER now;
  ::QueryPerformanceCounter(&now);
  return now.QuadPart;
}

double Milliseconds(std::int64_t ticks) {
  LARGE_INTEGER frequency;
  ::QueryPerformanceFrequency(&frequency);
  return 1000.0 * static_cast<double>(ticks) / static_cast<double>(frequency.QuadPart);
}

// The first 200 programs under the Windows folder, its subfolders included.
void FindPrograms(const std::wstring& folder, std::vector<std::string>& programs, int depth) {
  WIN32_FIND_DATAW found{};
  const HANDLE search = ::FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  std::vector<std::wstring> folders;
  do {
    const std::wstring name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      folders.push_back(folder + L"\\" + name);
    } else if (name.size() > 4 && _wcsicmp(name.c_str() + name.size() - 4, L".exe") == 0) {
      programs.push_back(platform::win32::Narrow(folder + L"\\" + name));
    }
  } while (programs.size() < kPrograms && ::FindNextFileW(search, &found));
  ::FindClose(search);
  for (const auto& inner : folders) {
    if (programs.size() >= kPrograms || depth > 3) break;
    FindPrograms(inner, programs, depth + 1);
  }
}

std::vector<std::string> SystemPrograms() {
  wchar_t windows[MAX_PATH] = {};
  ::GetWindowsDirectoryW(windows, MAX_PATH);
  std::vector<std::string> programs;
  FindPrograms(windows, programs, 0);
  return programs;
}

std::string LogOf(int records, const std::vector<std::string>& programs) {
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(records) * kLogRecordSize);
  for (int i = 0; i < records; ++i) {
    LogRecord record;
    const std::string& program = programs[static_cast<std::size_t>(i) % programs.size()];
    record.ImagePath.Assign(program);
    record.CommandLine.Assign("\"" + program + "\" /run " + std::to_string(i));
    record.ParentPath.Assign(programs[static_cast<std::size_t>(i / 7) % programs.size()]);
    const auto part = [](int value) { return static_cast<std::uint16_t>(value); };
    record.Time = {2026, 12, 0, 13, part(i / 3600 % 24), part(i / 60 % 60), part(i % 60), 0};
    record.CompanyName.Assign("Kavelin 测试");
    record.FileDescription.Assign("测量用的程序");
    record.Mode = static_cast<LogMode>(i % 6);
    record.Detail = i % 3;
    const LogRecordBytes encoded = EncodeLogRecord(record);
    bytes.append(reinterpret_cast<const char*>(encoded.data()), encoded.size());
  }
  return bytes;
}

// The process's memory as the system counts it: its private bytes where the
// system reports them (Windows), else its working set (Wine reports no
// private bytes for another process).
double MemoryMiB(DWORD pid) {
  const HANDLE process = ::OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid);
  if (process == nullptr) return -1;
  PROCESS_MEMORY_COUNTERS_EX counters{};
  counters.cb = sizeof(counters);
  const BOOL got =
      ::GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof(counters));
  ::CloseHandle(process);
  if (!got) return -1;
  const SIZE_T bytes = counters.PrivateUsage != 0 ? counters.PrivateUsage : counters.WorkingSetSize;
  return static_cast<double>(bytes) / (1024.0 * 1024.0);
}

bool Responds(HWND window) {
  DWORD_PTR result = 0;
  return ::SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_BLOCK, 60000, &result) != 0;
}

int MeasureOne(int records, std::vector<std::string> programs) {
  TempFolder folder;
  // A Wine prefix holds fewer programs than that: copies under other names make up the rest.
  const std::size_t found = programs.size();
  for (std::size_t i = found; i < kPrograms; ++i) {
    const std::wstring copy = folder.PathOf(L"program" + std::to_wstring(i) + L".exe");
    if (::CopyFileW(platform::win32::Widen(programs[i % found]).c_str(), copy.c_str(), FALSE)) {
      programs.push_back(platform::win32::Narrow(copy));
    }
  }
  folder.Write(L"Set.ini", "[Set]\r\nInstall=1\r\nProtect=0\r\n");
  folder.Write(L"Log.dat", LogOf(records, programs));
  KavelinProcess kavelin(folder, L"/min");
  if (!kavelin.WaitUntilIdle()) {
    std::fprintf(stderr, "Kavelin did not start\n");
    return 1;
  }
  ::Sleep(500);
  const double before = MemoryMiB(kavelin.Pid());

  const std::wstring status = L"日志-> " + std::to_wstring(records);
  std::int64_t chosen = 0;
  // The time runs from the moment the menu item is chosen.
  if (!kavelin.ChooseTrayItem(L"查看日志", [&] { chosen = Now(); })) {
    std::fprintf(stderr, "no tray menu\n");
    return 1;
  }
  HWND viewer = nullptr;
  const bool shown = WaitUntil(
      [&] {
        viewer = kavelin.FindWindowOf(L"frm_Log", L"日志");
        if (viewer == nullptr || !::IsWindowVisible(viewer)) return false;
        const HWND bar = FindChild(viewer, STATUSCLASSNAMEW);
        return bar != nullptr && WindowText(bar) == status;
      },
      std::chrono::milliseconds(120000), 1ms);
  const std::int64_t open = Now();
  if (!shown || !Responds(viewer)) {
    std::fprintf(stderr, "%d records: the viewer did not show \"%ls\"\n", records, status.c_str());
    return 1;
  }
  const double openMs = Milliseconds(open - chosen);

  // Every row's icon that the list draws is fetched: down to the last row.
  const HWND list = FindChild(viewer, WC_LISTVIEWW);
  const auto rows = ::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0);
  for (LRESULT row = 0; row < rows; row += std::max<LRESULT>(rows / 20, 1)) {
    ::SendMessageW(list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), FALSE);
    ::UpdateWindow(list);
    Responds(viewer);
  }
  ::SendMessageW(list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(rows - 1), FALSE);
  Responds(viewer);
  ::Sleep(300);
  const double whileOpen = MemoryMiB(kavelin.Pid());

  // "保存日志..." from the list's context menu: the save dialog, a name, its OK.
  RightClickAt(list, {20, 8});
  const HWND menu = kavelin.WaitForMenu();
  if (menu == nullptr || !ChooseMenuItem(menu, kSaveItem)) {
    std::fprintf(stderr, "no context menu\n");
    return 1;
  }
  HWND dialog = nullptr;
  WaitUntil(
      [&] {
        dialog = kavelin.FindWindowOf(L"#32770", L"保存");
        return dialog != nullptr && ::IsWindowVisible(dialog);
      },
      15s);
  if (dialog == nullptr) {
    std::fprintf(stderr, "no save dialog\n");
    return 1;
  }
  const std::wstring saved = folder.PathOf(L"saved.txt");
  HWND name = ::GetDlgItem(dialog, 0x47C);  // the name box: an edit inside a combo box
  if (name != nullptr && FindChild(name, L"Edit") != nullptr) name = FindChild(name, L"Edit");
  if (name == nullptr) name = ::GetDlgItem(dialog, 0x480);
  ::SendMessageW(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(saved.c_str()));
  const std::int64_t confirmed = Now();
  ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                 reinterpret_cast<LPARAM>(::GetDlgItem(dialog, IDOK)));
  WaitUntil([&] { return !::IsWindow(dialog); }, 60s, 1ms);
  Responds(viewer);
  const std::int64_t done = Now();
  WIN32_FILE_ATTRIBUTE_DATA attributes{};
  ::GetFileAttributesExW(saved.c_str(), GetFileExInfoStandard, &attributes);
  const double savedMiB = static_cast<double>(attributes.nFileSizeLow) / (1024.0 * 1024.0);

  std::printf(
      "%7d records over %zu programs: open %7.1f ms; memory %.1f MiB before, %.1f MiB open (+%.1f MiB); "
      "save %7.1f ms (%.1f MiB)\n",
      records, programs.size(), openMs, before, whileOpen, whileOpen - before, Milliseconds(done - confirmed),
      savedMiB);
  ::PostMessageW(viewer, WM_CLOSE, 0, 0);
  return 0;
}

}  // namespace
}  // namespace kavelin::e2e

int wmain(int argc, wchar_t** argv) {
  try {
    const auto programs = kavelin::e2e::SystemPrograms();
    if (programs.empty()) {
      std::fprintf(stderr, "no programs in the system folder\n");
      return 1;
    }
    int failed = 0;
    for (int i = 1; i < argc; ++i)
      failed |= kavelin::e2e::MeasureOne(static_cast<int>(std::wcstol(argv[i], nullptr, 10)), programs);
    if (argc < 2) failed = kavelin::e2e::MeasureOne(10000, programs) | kavelin::e2e::MeasureOne(100000, programs);
    return failed;
  } catch (...) {
    std::fprintf(stderr, "failed\n");
    return 1;
  }
}
