// What a failing end-to-end case leaves behind, taken at its first failure
// while Kavelin still runs: a picture of the virtual desktop, the windows on
// it and the processes of the prefix with their parents, and a copy of the
// files of every Kavelin folder the case made (its log, rules and
// Diagnostics.txt), in <screenshots>/failed/<suite>.<case>/.
#include <gtest/gtest.h>
#include <windows.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>

#include "kavelin_driver.h"
#include "platform/win32/wide_text.h"

namespace kavelin::e2e {
namespace {

using platform::win32::Narrow;
using platform::win32::Widen;

// Maps a Unix path onto Wine's Z: drive: "/tmp/shots" becomes "Z:\tmp\shots".
std::wstring WindowsPathOf(const std::string& unixPath) {
  std::wstring path = L"Z:" + Widen(unixPath);
  std::replace(path.begin(), path.end(), L'/', L'\\');
  return path;
}

// Context is the open state file. Writes one line per top-level window, of any process, and
// returns TRUE so every window is listed.
BOOL CALLBACK ListWindow(HWND window, LPARAM context) {
  auto& out = *reinterpret_cast<std::ofstream*>(context);
  DWORD pid = 0;
  ::GetWindowThreadProcessId(window, &pid);
  out << "window " << reinterpret_cast<std::uintptr_t>(window) << " pid " << pid << " visible "
      << (::IsWindowVisible(window) ? 1 : 0) << " class \"" << Narrow(ClassOf(window)) << "\" text \""
      << Narrow(WindowText(window)) << "\"\n";
  return TRUE;
}

// Writes nothing if the file cannot be created. If the process snapshot fails, only the windows
// are written.
void WriteSystemState(const std::wstring& file) {
  std::ofstream out(Narrow(file), std::ios::binary);
  if (!out) return;
  const HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot != INVALID_HANDLE_VALUE) {
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = ::Process32FirstW(snapshot, &entry); more; more = ::Process32NextW(snapshot, &entry)) {
      out << "process " << entry.th32ProcessID << " parent " << entry.th32ParentProcessID << " threads "
          << entry.cntThreads << " " << Narrow(entry.szExeFile) << "\n";
    }
    ::CloseHandle(snapshot);
  }
  ::EnumWindows(ListWindow, reinterpret_cast<LPARAM>(&out));
}

// A flat copy: subfolders are skipped, and so are names ending in lowercase ".exe" (a name that is
// only ".exe" is kept). Existing copies are overwritten, and a destination that already exists is
// reused.
void CopyFolder(const std::wstring& from, const std::wstring& to) {
  ::CreateDirectoryW(to.c_str(), nullptr);
  WIN32_FIND_DATAW entry{};
  const HANDLE find = ::FindFirstFileW((from + L"\\*").c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) continue;
    const std::wstring name = entry.cFileName;
    if (name.size() > 4 && name.substr(name.size() - 4) == L".exe") continue;
    ::CopyFileW((from + L"\\" + name).c_str(), (to + L"\\" + name).c_str(), FALSE);
  } while (::FindNextFileW(find, &entry));
  ::FindClose(find);
}

// taken_ is reset at each case's start, so only the first failure of a case gathers evidence. It
// is set even when the evidence is skipped, so later failures never retry.
class FailureEvidence final : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override { taken_ = false; }
  void OnTestPartResult(const ::testing::TestPartResult& result) override {
    if (!result.failed() || taken_) return;
    taken_ = true;
    const char* root = std::getenv("KAVELIN_SCREENSHOTS");
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    if (root == nullptr || *root == '\0' || test == nullptr) return;
    std::string name = std::string(test->test_suite_name()) + "." + test->name();
    // Parameterised names contain '/', which would add folder levels: "Inst/Suite.Case/1" becomes
    // "Inst_Suite.Case_1".
    std::replace(name.begin(), name.end(), '/', '_');
    // The folders below are made one level at a time, since CreateDirectoryW makes no parents; a
    // level that already exists is left as it is.
    const std::string folder = std::string(root) + "/failed/" + name;
    ::CreateDirectoryW(WindowsPathOf(root).c_str(), nullptr);
    ::CreateDirectoryW(WindowsPathOf(std::string(root) + "/failed").c_str(), nullptr);
    ::CreateDirectoryW(WindowsPathOf(folder).c_str(), nullptr);
    WriteSystemState(WindowsPathOf(folder + "/state.txt"));
    // Each live Kavelin folder goes to files-1, files-2 and so on, in the order TempFolder::Live()
    // lists them.
    int n = 0;
    for (const std::wstring& kavelinFolder : TempFolder::Live()) {
      CopyFolder(kavelinFolder, WindowsPathOf(folder + "/files-" + std::to_string(++n)));
    }
    // The screenshot is taken last, after the state and files are saved.
    SaveScreenshot("failed/" + name + "/desktop");
  }
  bool taken_ = false;
};

// Installed before main runs; gtest owns the listener from then on.
const bool kInstalled = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new FailureEvidence);
  return true;
}();

}  // namespace
}  // namespace kavelin::e2e
