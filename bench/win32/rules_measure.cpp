// Measures the rule manager over a large Trust.dat, against the real
// Kavelin.exe under Windows (or Wine):
//
//   kavelin_rules_measure [RULES [DELETES [RUNS]]]   (10000, 100, 5)
//     Starts Kavelin.exe (protection off) in a fresh folder holding RULES
//     rules for the paths of 200 distinct programs (copies of the watch
//     helper), kinds in turn 0, 1, 2. Each run writes Trust.dat afresh, then
//     - open: from the click on the status window's first "查看" to the window
//       "规则" being visible with its first list filled and its count shown;
//     - delete: DELETES rows of the first list selected, spread over it, from
//       the "是" of "确认删除?" to Trust.dat holding RULES - DELETES records
//       and the count shown;
//     and closes the window. Prints every time and the medians.
//
// Built beside the end-to-end rig, whose driver it uses.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "e2e/kavelin_driver.h"
#include "platform/win32/wide_text.h"
#include "rules/rule_record.h"
#include "watch/helper/watch_helper_shared.h"

namespace kavelin::e2e {
namespace {

constexpr int kPrograms = 200;

double NowMs() {
  LARGE_INTEGER now, frequency;
  ::QueryPerformanceCounter(&now);
  ::QueryPerformanceFrequency(&frequency);
  return 1000.0 * static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

std::string TrustBytes(const TempFolder& folder, int rules) {
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(rules) * kRuleRecordSize);
  for (int i = 0; i < rules; ++i) {
    RuleRecord rule;
    rule.Path.Assign(platform::win32::Narrow(folder.PathOf(L"programs\\p" + std::to_wstring(i % kPrograms) + L".exe")));
    rule.Kind = i % 3;
    if (rule.Kind != 2) rule.Hash.Assign(std::string(32, static_cast<char>('a' + i % 6)));
    const RuleRecordBytes record = EncodeRuleRecord(rule);
    bytes.append(reinterpret_cast<const char*>(record.data()), record.size());
  }
  return bytes;
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

int Run(int rules, int deletes, int runs) {
  TempFolder folder;
  ::CreateDirectoryW(folder.PathOf(L"programs").c_str(), nullptr);
  for (int i = 0; i < kPrograms; ++i) {
    ::CopyFileW(BuiltHelperPath().c_str(), folder.PathOf(L"programs\\p" + std::to_wstring(i) + L".exe").c_str(), FALSE);
  }
  const std::string trust = TrustBytes(folder, rules);
  const int firstList = (rules + 2) / 3;
  folder.Write(L"Set.ini", "[Set]\r\nInstall=1\r\nProtect=0\r\n");
  KavelinProcess kavelin(folder);
  if (!kavelin.WaitUntilIdle()) return 1;
  const HWND main = kavelin.WaitForWindow(L"frm_Main");
  const HWND link = FindChild(main, L"Static", L"查看");
  std::vector<double> opens, removals;
  for (int run = 0; run < runs; ++run) {
    ::SetFileAttributesW(folder.PathOf(L"Trust.dat").c_str(), FILE_ATTRIBUTE_NORMAL);
    folder.Write(L"Trust.dat", trust);

    const double clicked = NowMs();
    ClickControl(link);
    HWND window = nullptr, list = nullptr, bar = nullptr;
    const std::wstring filled = L"规则数-> " + std::to_wstring(firstList);
    if (!WaitUntil(
            [&] {
              window = kavelin.FindWindowOf(L"frm_Trust", L"规则");
              if (window == nullptr || !::IsWindowVisible(window)) return false;
              list = FindChild(window, L"SysListView32");
              bar = FindChild(window, L"msctls_statusbar32");
              return ::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) == firstList && WindowText(bar) == filled &&
                     !ListText(list, 0).empty();
            },
            30s)) {
      std::puts("the rule manager did not open");
      return 1;
    }
    ::UpdateWindow(window);
    opens.push_back(NowMs() - clicked);

    for (int i = 0; i < deletes; ++i)
      SelectListItem(list, static_cast<int>(static_cast<long long>(i) * firstList / deletes));
    ClickButton(FindChild(window, L"Button", L"删除(&D)"));
    const HWND box = kavelin.WaitForMessageBox();
    if (box == nullptr) return 1;
    const std::size_t expected = static_cast<std::size_t>(rules - deletes) * kRuleRecordSize;
    const std::wstring counted = L"规则数-> " + std::to_wstring(firstList - deletes);
    const double confirmed = NowMs();
    ClickButton(::GetDlgItem(box, IDYES));
    if (!WaitUntil([&] { return folder.Read(L"Trust.dat").size() == expected && WindowText(bar) == counted; }, 120s)) {
      std::puts("the delete did not finish");
      return 1;
    }
    removals.push_back(NowMs() - confirmed);
    std::printf("run %d: open %.0f ms, delete %d of %d %.0f ms\n", run + 1, opens.back(), deletes, rules,
                removals.back());
    ::SendMessageW(window, WM_CLOSE, 0, 0);
    WaitUntil([&] { return kavelin.FindWindowOf(L"frm_Trust") == nullptr; });
  }
  std::printf("median: open with %d rules %.0f ms; delete %d %.0f ms\n", rules, Median(opens), deletes,
              Median(removals));
  return 0;
}

}  // namespace
}  // namespace kavelin::e2e

int wmain(int argc, wchar_t** argv) {
  const int rules = argc > 1 ? _wtoi(argv[1]) : 10000;
  const int deletes = argc > 2 ? _wtoi(argv[2]) : 100;
  const int runs = argc > 3 ? _wtoi(argv[3]) : 5;
  return kavelin::e2e::Run(rules, deletes, runs);
}
