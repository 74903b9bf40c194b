// The common controls of the window layer: report-view lists (ordinary and
// virtual), a tab strip, a status bar docked at the bottom, panels that carry
// their controls, pop-up menus, file icons and the file dialogs.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>
#include <dlgs.h>

#include <array>
#include <string>
#include <vector>

#include "platform/win32/wide_text.h"
#include "ui/twips.h"
#include "ui/win32/file_dialogs.h"
#include "ui/win32/file_icons.h"
#include "ui/win32/form.h"
#include "ui/win32/list_view.h"
#include "ui/win32/popup_menu.h"

namespace kavelin::ui::win32 {
namespace {

using platform::win32::Narrow;
using platform::win32::Widen;

// Column headers and their widths in twips; the form turns them into pixels, so the first column's
// width is expected to equal ToPixels(3000).
constexpr std::array kColumns = {ColumnSpec{"程序", 3000}, ColumnSpec{"md5散列", 1000}};
constexpr std::array<const char* const, 3> kTabs = {"程序白名单", "父程序白名单", "封禁的程序"};
// Each enumerator names one control of kControls, and Count ends the list; kNames is indexed by
// the same values, so the two must stay in the same order.
enum class C { Tabs, Files, Checks, Rows, Panel, Delete, Status, Count };
constexpr const char* kNames[] = {"Tabs", "Files", "Checks", "Rows", "Panel", "Delete", "Status"};

// clang-format off
constexpr std::array kControls = {
    ControlSpec{.Kind = ControlKind::TabStrip, .Id = C::Tabs, .Left = 0, .Top = 60, .Width = 6000, .Height = 3000,
                .Tabs = kTabs},
    ControlSpec{.Kind = ControlKind::ListView, .Id = C::Files, .Left = 60, .Top = 420, .Width = 4000,
                .Height = 2000, .Font = {"Tahoma", 8}, .Columns = kColumns},
    ControlSpec{.Kind = ControlKind::ListView, .Id = C::Checks, .Left = 60, .Top = 420, .Width = 4000,
                .Height = 2000, .Hidden = true, .Columns = std::span(kColumns).first(1),
                .ListOptions = kListCheckBoxes},
    ControlSpec{.Kind = ControlKind::ListView, .Id = C::Rows, .Left = 60, .Top = 420, .Width = 4000,
                .Height = 2000, .Hidden = true, .Columns = kColumns, .ListOptions = kListVirtual},
    ControlSpec{.Kind = ControlKind::Panel, .Id = C::Panel, .Left = 4200, .Top = 420, .Width = 1215,
                .Height = 1800},
    ControlSpec{.Kind = ControlKind::Button, .Id = C::Delete, .Index = 0, .Container = C::Panel, .Left = 60,
                .Top = 60, .Width = 1095, .Height = 315, .Caption = "删除(&D)"},
    ControlSpec{.Kind = ControlKind::StatusBar, .Id = C::Status, .Font = {"宋体", 9}},
};
static_assert(IdsFollowRows<C>(kControls));
// The form's size is in twips, and its border lets the tests resize it and watch the status bar
// follow.
constexpr FormSpec kForm{.ClassName = "kavelin_controls_test", .Caption = "规则", .Width = 6500, .Height = 4000,
                         .Border = FormBorder::Sizable, .Controls = kControls};
// clang-format on

class ControlsForm final : public FormOf<C> {
 public:
  // These fields record what reached the form's handlers, so the tests can compare them
  // afterwards.
  std::vector<int> Tabs;
  std::vector<std::string> Mice;
  int Resizes = 0;
  // A right-button release over Files is recorded as "Files up 2": the control's name, the
  // direction, then the button number.
  void OnListMouse(const ControlSpec& list, int button, bool down, POINT) override {
    Mice.push_back(std::string(kNames[list.Id.Value]) + (down ? " down " : " up ") + std::to_string(button));
  }
  void OnTabChanged(const ControlSpec&, int tab) override { Tabs.push_back(tab); }
  void OnResize() override { ++Resizes; }
  // Only the virtual Rows list is answered; for row 9876, column 1 the text becomes "row 9876.1",
  // with image 0.
  void OnListItem(const ControlSpec& list, int row, int column, std::string& text, int& image) override {
    if (IdOf(list) != C::Rows) return;
    text = "row " + std::to_string(row) + "." + std::to_string(column);
    image = 0;
  }
};

// Each test builds a fresh form, and TearDown destroys its window if it is still open.
struct CommonControlsTest : ::testing::Test {
  void SetUp() override {
    // The common control classes must be registered before Create, or the list, tab and status bar
    // windows could not be made.
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_WIN95_CLASSES};
    ::InitCommonControlsEx(&controls);
    ASSERT_TRUE(Form.Create(kForm, nullptr));
  }
  void TearDown() override {
    if (Form.IsOpen()) ::DestroyWindow(Form.Handle());
  }
  // Gives a control's rectangle in the form's client coordinates: the screen rectangle is mapped
  // as two POINTs, which is why the count passed is 2.
  [[nodiscard]] RECT PlaceOf(HWND control) const {
    RECT rect{};
    ::GetWindowRect(control, &rect);
    ::MapWindowPoints(HWND_DESKTOP, Form.Handle(), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
  }
  ControlsForm Form;
};

// An item's text as the list shows it (a virtual list asks its form for it).
std::string ItemText(HWND list, int item, int column = 0) {
  wchar_t text[512] = {};
  LVITEMW query{};
  query.iSubItem = column;
  query.pszText = text;
  query.cchTextMax = 512;
  ::SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&query));
  return Narrow(text);
}

std::wstring ClassOf(HWND window) {
  wchar_t name[64] = {};
  ::GetClassNameW(window, name, 64);
  return name;
}

TEST_F(CommonControlsTest, ControlsAreTheCommonControlClassesWithTheirTabsColumnsAndDockedStatusBar) {
  EXPECT_EQ(ClassOf(Form.Control(C::Files)), L"SysListView32");
  EXPECT_EQ(ClassOf(Form.Control(C::Tabs)), L"SysTabControl32");
  EXPECT_EQ(ClassOf(Form.Control(C::Status)), L"msctls_statusbar32");

  const HWND tabs = Form.Control(C::Tabs);
  // One tab for each of the three captions in kTabs; the third is read back to check the text
  // survived the conversion to wide characters.
  ASSERT_EQ(::SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0), 3);
  wchar_t caption[64] = {};
  TCITEMW tab{};
  tab.mask = TCIF_TEXT;
  tab.pszText = caption;
  tab.cchTextMax = 64;
  ::SendMessageW(tabs, TCM_GETITEMW, 2, reinterpret_cast<LPARAM>(&tab));
  EXPECT_STREQ(caption, L"封禁的程序");

  // The header of the Files list holds one item per entry of kColumns.
  const HWND header = reinterpret_cast<HWND>(::SendMessageW(Form.Control(C::Files), LVM_GETHEADER, 0, 0));
  EXPECT_EQ(::SendMessageW(header, HDM_GETITEMCOUNT, 0, 0), 2);
  EXPECT_EQ(::SendMessageW(Form.Control(C::Files), LVM_GETCOLUMNWIDTH, 0, 0), Form.ToPixels(3000));
  // Masking with both bits checks that the list is in report view and does not allow only a single
  // selection.
  EXPECT_EQ(::GetWindowLongPtrW(Form.Control(C::Files), GWL_STYLE) & (LVS_TYPEMASK | LVS_SINGLESEL), LVS_REPORT);
  EXPECT_NE(::GetWindowLongPtrW(Form.Control(C::Rows), GWL_STYLE) & LVS_OWNERDATA, 0);
  EXPECT_NE(::SendMessageW(Form.Control(C::Checks), LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0) & LVS_EX_CHECKBOXES, 0);

  // The tab strip lies beneath the list drawn over it.
  bool listAboveTabs = false;
  // Walks the z-order downward from the Files list; meeting the tab strip on the way means the
  // strip lies beneath the list.
  for (HWND w = ::GetWindow(Form.Control(C::Files), GW_HWNDNEXT); w != nullptr; w = ::GetWindow(w, GW_HWNDNEXT)) {
    if (w == tabs) listAboveTabs = true;
  }
  EXPECT_TRUE(listAboveTabs);

  // The status bar keeps to the bottom edge as the window changes size, and
  // its window text is its panel's text.
  Form.SetClientSize(8000, 5000);
  RECT client{};
  ::GetClientRect(Form.Handle(), &client);
  const RECT bar = PlaceOf(Form.Control(C::Status));
  // After the resize the bar sits on the client area's bottom edge and spans its full width.
  EXPECT_EQ(bar.bottom, client.bottom);
  EXPECT_EQ(bar.right - bar.left, client.right);
  EXPECT_GT(Form.Resizes, 0);
  Form.SetText(C::Status, "规则数-> 2");
  wchar_t panel[64] = {};
  ::SendMessageW(Form.Control(C::Status), SB_GETTEXTW, 0, reinterpret_cast<LPARAM>(panel));
  EXPECT_STREQ(panel, L"规则数-> 2");
}

TEST_F(CommonControlsTest, InsertedItemsAndSelectionHelpersCount) {
  ListView list(Form.Control(C::Files));
  EXPECT_EQ(SelectedCount(list.Handle()), 0);  // empty
  ClearSelection(list.Handle());               // nothing selected: nothing happens
  // Inserted at the top: the newest shows first.
  for (int n = 1; n <= 4; ++n) ASSERT_EQ(list.Insert(0, "C:\\程序\\" + std::to_string(n) + ".exe"), 0);
  ASSERT_EQ(list.Count(), 4);
  EXPECT_EQ(ItemText(list.Handle(), 0), "C:\\程序\\4.exe");

  EXPECT_EQ(SelectedCount(list.Handle()), 0);  // items, none selected
  for (int item : {0, 1, 3}) list.SetSelected(item, true);
  EXPECT_EQ(SelectedCount(list.Handle()), 3);
  EXPECT_EQ(list.SelectedItems(), (std::vector<int>{0, 1, 3}));
  ClearSelection(list.Handle());
  EXPECT_EQ(SelectedCount(list.Handle()), 0);
  // ClearSelection also drops the focus: searching from -1 for a focused item finds none.
  EXPECT_EQ(::SendMessageW(list.Handle(), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED), -1);
  list.SelectAll(true);
  EXPECT_EQ(SelectedCount(list.Handle()), 4);

  // The hit test finds the item under a point and nothing below the last one.
  ::ShowWindow(Form.Handle(), SW_SHOWNA);
  RECT first{};
  // LVM_GETITEMRECT reads the kind of rectangle wanted from rect.left before it overwrites the
  // rectangle.
  first.left = LVIR_BOUNDS;
  ::SendMessageW(list.Handle(), LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&first));
  EXPECT_EQ(list.HitTest({first.left + 4, (first.top + first.bottom) / 2}), 0);
  RECT client{};
  ::GetClientRect(list.Handle(), &client);
  EXPECT_EQ(list.HitTest({first.left + 4, client.bottom - 2}), -1);
}

TEST_F(CommonControlsTest, HeadersEndFlatWhateverTheyStartedAsAndCheckBoxesTickAndInvert) {
  const HWND header = reinterpret_cast<HWND>(::SendMessageW(Form.Control(C::Files), LVM_GETHEADER, 0, 0));
  const auto buttons = [&] { return (::GetWindowLongPtrW(header, GWL_STYLE) & HDS_BUTTONS) != 0; };
  // false leaves the header as created, and each true first sets HDS_BUTTONS on it; in every case
  // MakeHeaderFlat must clear the bit.
  for (const bool startsAsButtons : {false, true, true}) {  // the last: flattened twice
    const LONG_PTR style = ::GetWindowLongPtrW(header, GWL_STYLE);
    if (startsAsButtons && !buttons()) ::SetWindowLongPtrW(header, GWL_STYLE, style | HDS_BUTTONS);
    MakeHeaderFlat(Form.Control(C::Files));
    EXPECT_FALSE(buttons()) << startsAsButtons;
  }
  MakeHeaderFlat(Form.Control(C::Files));
  EXPECT_FALSE(buttons()) << "flattened again";

  ListView checks(Form.Control(C::Checks));
  for (int i = 0; i < 3; ++i) checks.Insert(i, std::to_string(i) + ".exe");
  checks.SetChecked(1, true);
  EXPECT_FALSE(checks.Checked(0));
  EXPECT_TRUE(checks.Checked(1));
  // Inverting every box turns false, true, false into true, false, true.
  for (int i = 0; i < 3; ++i) checks.SetChecked(i, !checks.Checked(i));
  EXPECT_TRUE(checks.Checked(0));
  EXPECT_FALSE(checks.Checked(1));
  EXPECT_TRUE(checks.Checked(2));
}

TEST_F(CommonControlsTest, VirtualListAsksTheFormForRowsAndKeepsASelection) {
  ListView rows(Form.Control(C::Rows));
  // No item is inserted: the list only holds a count, and each row's text comes from the form when
  // it is asked for.
  rows.SetVirtualCount(10000);
  EXPECT_EQ(rows.Count(), 10000);
  EXPECT_EQ(ItemText(rows.Handle(), 9876, 1), "row 9876.1");
  rows.SetSelected(5, true);
  rows.SetSelected(9999, true);
  EXPECT_EQ(SelectedCount(rows.Handle()), 2);
  EXPECT_EQ(rows.SelectedItems(), (std::vector<int>{5, 9999}));
  rows.SetVirtualCount(9000);  // fewer rows: positions mean other rows now
  EXPECT_EQ(SelectedCount(rows.Handle()), 0);
}

// An lParam of -1 is how WM_CONTEXTMENU reports the menu key; the form must record it as a release
// of button 2 over the list.
TEST_F(CommonControlsTest, TheMenuKeyOverAListReportsAsARightButtonRelease) {
  ::SendMessageW(Form.Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(Form.Control(C::Files)), -1);
  // A right click reports itself through the list: its own menu message is not reported twice.
  RECT list{};
  ::GetWindowRect(Form.Control(C::Files), &list);
  ::SendMessageW(Form.Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(Form.Control(C::Files)),
                 MAKELPARAM((list.left + list.right) / 2, (list.top + list.bottom) / 2));
  // Only one entry: the second message, which carries a real mouse position, must add nothing.
  EXPECT_EQ(Form.Mice, std::vector<std::string>{"Files up 2"});
}

TEST_F(CommonControlsTest, TabChangesReachTheFormAndAPanelCarriesItsButtons) {
  const HWND tabs = Form.Control(C::Tabs);
  SelectTab(tabs, 2);
  EXPECT_EQ(SelectedTab(tabs), 2);
  EXPECT_TRUE(Form.Tabs.empty());  // a choice made in code is not reported
  // Builds the notification the tab strip itself sends when the user picks a tab, with the
  // control's id, and delivers it to the form as WM_NOTIFY.
  NMHDR change{tabs, static_cast<UINT_PTR>(::GetDlgCtrlID(tabs)), static_cast<UINT>(TCN_SELCHANGE)};
  ::SendMessageW(Form.Handle(), WM_NOTIFY, change.idFrom, reinterpret_cast<LPARAM>(&change));
  EXPECT_EQ(Form.Tabs, std::vector<int>{2});

  const TwipsRect button = Form.ControlPlace(C::Delete);
  // The panel moves 1200 twips to the left (from 4200 to 3000), so its button must move by the
  // same amount. The tolerance of 20 allows for rounding from twips to pixels and back.
  Form.PlaceControl(C::Panel, {3000, 420, 1215, 1800});
  const TwipsRect moved = Form.ControlPlace(C::Delete);
  EXPECT_NEAR(moved.Left, button.Left - 1200, 20);
  EXPECT_NEAR(moved.Top, button.Top, 20);
  // A negative size is refused and the control keeps its place.
  const TwipsRect list = Form.ControlPlace(C::Files);
  // A width of -5 is the refused size.
  Form.PlaceControl(C::Files, {60, 420, -5, 100});
  EXPECT_EQ(Form.ControlPlace(C::Files), list);
}

// Chooses an item of the pop-up menu this thread shows next, by keyboard.
int downPresses = 0;
// Runs from a timer every 50 ms until the menu window (class "#32768") is visible, then kills its
// own timer so the keys are posted only once.
void CALLBACK ChooseFromMenu(HWND, UINT, UINT_PTR timer, DWORD) {
  const HWND menu = ::FindWindowW(L"#32768", nullptr);
  if (menu == nullptr || !::IsWindowVisible(menu)) return;
  ::KillTimer(nullptr, timer);
  for (int i = 0; i < downPresses; ++i) ::PostMessageW(menu, WM_KEYDOWN, VK_DOWN, 0);
  ::PostMessageW(menu, WM_KEYDOWN, downPresses == 0 ? VK_ESCAPE : VK_RETURN, 0);
}

TEST_F(CommonControlsTest, PopupMenuReportsTheChosenItemAndItsEnabling) {
  enum class Item { Add, Delete, Copy, Count };
  // The "-" entry with an empty id is the separator.
  constexpr std::array kItems = {MenuItemSpec{Item::Add, "添加程序..."}, MenuItemSpec{Item::Delete, "删除程序"},
                                 MenuItemSpec{{}, "-"}, MenuItemSpec{Item::Copy, "复制"}};
  static_assert(MenuHasEachItemOnce<Item>(kItems));
  PopupMenuOf<Item> menu(kItems);
  ASSERT_TRUE(menu.Valid());
  menu.Enable(Item::Delete, false);
  EXPECT_FALSE(menu.Enabled(Item::Delete));
  EXPECT_TRUE(menu.Enabled(Item::Copy));
  ::ShowWindow(Form.Handle(), SW_SHOW);
  ::SetForegroundWindow(Form.Handle());
  // Down passes the disabled item and steps over the separator: the third press is "复制".
  downPresses = 3;
  ::SetTimer(nullptr, 0, 50, ChooseFromMenu);
  // Track runs the menu's own loop, which serves the thread's timer; three presses of Down land on
  // Copy.
  EXPECT_EQ(menu.Track(Form.Handle(), {100, 100}), Item::Copy);
  downPresses = 0;
  ::SetTimer(nullptr, 0, 50, ChooseFromMenu);
  // Escape closes the menu without a choice, so Track gives no item.
  EXPECT_EQ(menu.Track(Form.Handle(), {100, 100}), std::nullopt);
}

// The test program's own path: a file that is sure to exist.
std::string OwnPath() {
  wchar_t self[MAX_PATH + 1] = {};
  ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  return Narrow(self);
}

TEST(FileIconsTest, EveryPathGetsAnIconOfTheSizeAskedAndTheCacheAsksOncePerPath) {
  for (const bool large : {false, true}) {
    // An existing file, a path where no file exists, and a drive root; each must still yield an
    // icon.
    for (const std::string& path : {OwnPath(), std::string("C:\\no such folder\\missing.exe"), std::string("C:\\")}) {
      const UniqueIcon icon = GetFileIcon(path, large);
      ASSERT_TRUE(icon) << path;
      // GetIconInfo creates copies of the icon's bitmaps, which the caller deletes after reading
      // the size.
      ICONINFO info{};
      ASSERT_TRUE(::GetIconInfo(icon.Get(), &info));
      BITMAP bitmap{};
      ::GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof(bitmap), &bitmap);
      if (info.hbmColor) ::DeleteObject(info.hbmColor);
      if (info.hbmMask) ::DeleteObject(info.hbmMask);
      // An existing file's icon, and the stand-in for a path that is no file
      // (csrss.exe's, or where the system has none, as under Wine, the
      // application icon), in the size asked for: a large icon in a list of
      // small ones shows cropped.
      EXPECT_EQ(bitmap.bmWidth, ::GetSystemMetrics(large ? SM_CXICON : SM_CXSMICON)) << path << " " << large;
    }
  }
  // false asks for small icons, as with GetFileIcon; Reset(true) below switches the cache to the
  // large size.
  FileIconCache cache(false);
  const int first = cache.IndexOf(OwnPath());
  EXPECT_GE(first, 0);
  // Upper-cases only the ASCII letters; looking up both spellings 500 times must give the first
  // index and add no entry, so lookups ignore case.
  std::string upper = OwnPath();
  for (char& c : upper) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  for (int row = 0; row < 500; ++row) EXPECT_EQ(cache.IndexOf(row % 2 ? upper : OwnPath()), first);
  EXPECT_EQ(cache.Size(), 1u);
  EXPECT_EQ(::ImageList_GetImageCount(cache.Images()), 1);
  // A second, different path is appended right after the first.
  EXPECT_EQ(cache.IndexOf("C:\\no such folder\\missing.exe"), first + 1);
  // Resetting empties the image list and changes its icon size to the large one.
  cache.Reset(true);
  EXPECT_EQ(::ImageList_GetImageCount(cache.Images()), 0);
  int width = 0, height = 0;
  ::ImageList_GetIconSize(cache.Images(), &width, &height);
  EXPECT_EQ(width, ::GetSystemMetrics(SM_CXICON));
}

// Fills in the file dialog this thread shows next and confirms or cancels it,
// noting the folder it opened in and the type it offers.
std::wstring typedName;
std::wstring shownFolder;
std::wstring shownType;
// Polls from a timer until this thread's dialog is visible, then kills its own timer so it answers
// only once.
void CALLBACK AnswerDialog(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND dialog = nullptr;
  // Goes through every top-level window of the dialog class and keeps the last visible one whose
  // thread is this one. The value compared is the thread id that GetWindowThreadProcessId returns;
  // pid is not used.
  for (HWND w = ::FindWindowW(L"#32770", nullptr); w != nullptr; w = ::FindWindowExW(nullptr, w, L"#32770", nullptr)) {
    DWORD pid = 0;
    if (::GetWindowThreadProcessId(w, &pid) == ::GetCurrentThreadId() && ::IsWindowVisible(w)) dialog = w;
  }
  if (dialog == nullptr) return;
  ::KillTimer(nullptr, timer);
  std::array<wchar_t, MAX_PATH * 4> text{};
  ::SendMessageW(dialog, CDM_GETFOLDERPATH, text.size(), reinterpret_cast<LPARAM>(text.data()));
  shownFolder = text.data();
  text.fill(L'\0');
  ::GetWindowTextW(::GetDlgItem(dialog, cmb1), text.data(), static_cast<int>(text.size()));
  shownType = text.data();
  if (typedName.empty()) {
    ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    return;
  }
  // The file name box: an edit of its own, or the edit inside a combo box.
  HWND name = ::GetDlgItem(dialog, edt1);
  if (name == nullptr) name = ::GetDlgItem(dialog, cmb13);
  ::SetWindowTextW(name, typedName.c_str());
  ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
}

// The folder's name carries the process id, so that test runs in separate processes use separate
// folders.
struct FileDialogsTest : ::testing::Test {
  void SetUp() override {
    wchar_t temp[MAX_PATH + 1] = {};
    ::GetTempPathW(MAX_PATH, temp);
    Folder = std::wstring(temp) + L"kavelin-dialogs-" + std::to_wstring(::GetCurrentProcessId());
    ::CreateDirectoryW(Folder.c_str(), nullptr);
  }
  // Goes in reverse so the deepest entries go first. Each entry is tried both as a file and as a
  // folder, since Made holds both; the call that does not match the entry's kind just fails.
  void TearDown() override {
    for (auto it = Made.rbegin(); it != Made.rend(); ++it) {
      ::DeleteFileW(it->c_str());
      ::RemoveDirectoryW(it->c_str());
    }
    ::RemoveDirectoryW(Folder.c_str());
  }
  // The timer is set before the dialog opens, and the dialog's own modal loop serves it. Only the
  // save dialog is given startFolder.
  std::string Ask(bool save, const std::wstring& name, const std::string& startFolder = {}) {
    typedName = name;
    ::SetTimer(nullptr, 0, 100, AnswerDialog);
    return save ? SaveFileDialog(nullptr, "保存", startFolder) : OpenFileDialog(nullptr, "选择文件");
  }
  std::wstring Folder;
  std::vector<std::wstring> Made;
};

TEST_F(FileDialogsTest, CancelGivesNothingAndTypedNamesComeBackWithTheDefaultExtensionOnSave) {
  EXPECT_EQ(Ask(false, L""), "");
  EXPECT_EQ(Ask(true, L""), "");
  // The open dialog hands back a name that does not exist: the caller checks it.
  const std::wstring missing = Folder + L"\\不存在.exe";
  EXPECT_EQ(Ask(false, missing), Narrow(missing));
  // Noted before the dialog runs, so TearDown removes the file if saving created it.
  Made.push_back(Folder + L"\\report.txt");
  // Typed without an extension, the name comes back with ".txt" added.
  EXPECT_EQ(Ask(true, Folder + L"\\report"), Narrow(Folder + L"\\report.txt"));
}

TEST_F(FileDialogsTest, TheSaveDialogOpensInTheFolderGivenAndDescribesItsType) {
  const std::wstring inner = Folder + L"\\日志";
  ASSERT_TRUE(::CreateDirectoryW(inner.c_str(), nullptr));
  Made.push_back(inner);
  // Even a cancelled dialog has already reported its folder and file type to AnswerDialog.
  EXPECT_EQ(Ask(true, L"", Narrow(inner)), "");
  // The folder is compared without regard to case, since the dialog may report it spelled
  // differently.
  EXPECT_EQ(::lstrcmpiW(shownFolder.c_str(), inner.c_str()), 0) << Narrow(shownFolder);
  EXPECT_EQ(shownType, L"文本文件 (*.txt)");
}

TEST_F(FileDialogsTest, APathLongerThanTheOldBuffersComesBackWhole) {
  // A program 258 characters deep: the old 254-character buffers could not
  // take it. (Longer paths than the system's 260 crash Wine's own dialog, so
  // the case stays within them.)
  std::wstring path = Folder;
  // Each pass adds a backslash and 40 characters (41 in all), until the path reaches at least 200
  // characters.
  while (path.size() < 200) {
    path += L"\\" + std::wstring(40, L'd');
    ASSERT_TRUE(::CreateDirectoryW(path.c_str(), nullptr) || ::GetLastError() == ERROR_ALREADY_EXISTS);
    Made.push_back(path);
  }
  // The name is padded so the total is 258: the 5 covers the backslash and ".exe". For a
  // 210-character folder, the name gets 43 'n's: 210 + 1 + 43 + 4 = 258.
  path += L"\\" + std::wstring(258 - path.size() - 5, L'n') + L".exe";
  ASSERT_EQ(path.size(), 258u);
  const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  ::CloseHandle(file);
  Made.push_back(path);
  EXPECT_EQ(Ask(false, path), Narrow(path));
}

}  // namespace
}  // namespace kavelin::ui::win32
