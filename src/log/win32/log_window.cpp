/*
 * Builds the Win32 window of the log viewer from the form table and hands all data and commands to
 * a LogViewer. Open creates, sizes and centres the window, then fills a virtual list that asks
 * OnListItem for each drawn row's text and icon. Releasing mouse button 2 over the list shows the
 * context menu; its enabling comes from MenuEnablingFor, and Run carries out the chosen item.
 * OpenLogViewer keeps a single viewer by bringing forward any LogWindow already among the open
 * forms.
 */
#include "log/win32/log_window.h"

#include <commctrl.h>

#include <string_view>

#include "log/log_viewer_table.h"
#include "ui/win32/file_dialogs.h"
#include "ui/win32/file_icons.h"
#include "ui/win32/form.h"
#include "ui/win32/list_view.h"
#include "ui/win32/popup_menu.h"

namespace kavelin::log::win32 {
namespace {

constexpr LogViewerControl kList = LogViewerControl::List;
constexpr LogViewerControl kStatus = LogViewerControl::StatusBar;
constexpr const char* kListFace = "tahoma";

class LogWindow final : public ui::win32::FormOf<LogViewerControl> {
 public:
  LogWindow(const LogViewerServices& services, Settings& settings, const std::string& programDirectory)
      : viewer_(services, settings, programDirectory), icons_(settings.LargeShow), menu_(kLogMenuItems) {}

  bool Open(HWND owner) {
    if (!Create(LogViewerForm(), owner)) return false;
    // Reached only after Create succeeded; when Open fails, OpenLogViewer deletes the window
    // itself.
    DeleteWhenDestroyed();
    InitSet();
    ReadLog();
    ::ShowWindow(Handle(), SW_SHOWNORMAL);
    ::SetForegroundWindow(Handle());
    return true;
  }

 private:
  [[nodiscard]] ui::win32::ListView List() const noexcept { return ui::win32::ListView(Control(kList)); }

  // Each step runs even when one before it failed.
  void InitSet() {
    ::SetWindowPos(Handle(), nullptr, 0, 0, ToPixels(kLogWindowWidth), ToPixels(kLogWindowHeight),
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    CentreOnScreen();
    // The tick is set here from the setting and afterwards only when DoubleSize is run.
    menu_.Check(LogMenuItem::DoubleSize, viewer_.LargeShow());
    // The column's width follows LargeShow only here, when the window opens.
    List().SetColumnWidth(0, ToPixels(viewer_.DisplaySize().ColumnTwips));
    ui::win32::MakeHeaderFlat(Control(kList));
    OnResize();
  }

  // ReadLog: the list hidden while it is filled, icons and font at the size
  // LargeShow asks for, the rows of Log.dat, no row selected, the status line.
  void ReadLog(bool readFile = true) {
    // The count is set to 0 while the list is hidden, so no row is drawn from the old count while
    // icons, font and rows change.
    SetVisible(kList, false);
    ui::win32::ListView list = List();
    list.SetVirtualCount(0);
    const LogDisplaySize size = viewer_.DisplaySize();
    icons_.Reset(viewer_.LargeShow());
    list.SetSmallImages(icons_.Images());
    SetFont(kList, {kListFace, size.FontPoints});
    if (readFile) viewer_.ReadLog();
    // RowCount is 64-bit but the virtual count takes an int.
    list.SetVirtualCount(static_cast<int>(viewer_.Rows().RowCount()));
    ui::win32::ClearSelection(Control(kList));
    UpdateStatusLog();
    SetVisible(kList, true);
  }

  // The status line; a row cut off at the window's edge shows in full in a
  // tip while the list holds rows.
  void UpdateStatusLog() {
    SetText(kStatus, viewer_.StatusText());
    // LVS_EX_LABELTIP is passed as the mask, so only that style changes; a value of 0 turns the
    // tips off for an empty list.
    const DWORD tips = viewer_.Rows().RowCount() > 0 ? LVS_EX_LABELTIP : 0;
    ::SendMessageW(Control(kList), LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_LABELTIP, tips);
  }

  // The selected row, counted from 1; 0 for none.
  [[nodiscard]] std::int64_t SelectedRow() const {
    const auto selected = List().SelectedItems();
    // List items count from 0, so item 0 becomes row 1.
    return selected.empty() ? 0 : selected.front() + 1;
  }

  void OnListItem(const ui::ControlSpec&, int row, int column, std::string& text, int& image) override {
    if (column != 0) return;
    const LogRows& rows = viewer_.Rows();
    // LogRows counts rows from 1, hence row + 1.
    text = rows.RowText(row + 1);
    // Without an icon path, image keeps whatever value the list passed in.
    if (const auto path = rows.IconPathOf(row + 1)) image = icons_.IndexOf(rows.Text(*path));
  }

  void OnListMouse(const ui::ControlSpec&, int button, bool down, POINT clientPixels) override {
    if (down) {
      // A press below the last row leaves no row selected.
      if (List().HitTest(clientPixels) < 0) ui::win32::ClearSelection(Control(kList));
      return;
    }
    if (button == 2) ShowMenu();
  }

  void ShowMenu() {
    const LogMenuEnabling enabling = MenuEnablingFor(viewer_.Rows().RowCount(), SelectedRow());
    menu_.Enable(LogMenuItem::Refresh, enabling.Refresh);
    menu_.Enable(LogMenuItem::DoubleSize, enabling.Large);
    menu_.Enable(LogMenuItem::Locate, enabling.Locate);
    menu_.Enable(LogMenuItem::Copy, enabling.Copy);
    menu_.Enable(LogMenuItem::Save, enabling.Save);
    menu_.Enable(LogMenuItem::Clear, enabling.Clear);
    POINT pointer{};
    ::GetCursorPos(&pointer);
    // Track gives nothing when the menu is dismissed, and then no command runs.
    if (const auto command = menu_.Track(Handle(), pointer)) Run(*command);
  }

  void Run(LogMenuItem command) {
    switch (command) {
      case LogMenuItem::Refresh: ReadLog(); break;
      case LogMenuItem::DoubleSize:
        viewer_.ToggleLargeShow();
        menu_.Check(LogMenuItem::DoubleSize, viewer_.LargeShow());
        // ToggleLargeShow already read the log again, so this pass only resets icons, font, count
        // and selection without reading the file.
        ReadLog(false);
        break;
      case LogMenuItem::Locate: viewer_.LocateRow(SelectedRow(), Handle()); break;
      case LogMenuItem::Copy: viewer_.CopyRow(SelectedRow()); break;
      case LogMenuItem::Save: {
        const std::string path = ui::win32::SaveFileDialog(Handle(), kSaveDialogTitle, viewer_.SaveDialogFolder());
        // A cancelled dialog returns before the cursor is changed.
        if (path.empty()) return;
        // The wait cursor covers the write, and the previous cursor is restored afterwards whether
        // or not SaveTo succeeded.
        const HCURSOR previous = ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
        viewer_.SaveTo(path, Handle());
        ::SetCursor(previous);
        break;
      }
      case LogMenuItem::Clear:
        if (viewer_.ClearLog(Handle())) {
          // The list is emptied only when ClearLog reports a Yes; the status line then shows the
          // empty text and the tips go off.
          List().SetVirtualCount(0);
          UpdateStatusLog();
        }
        break;
      case LogMenuItem::Count: break;
    }
  }

  void OnResize() override {
    RECT outer{};
    if (!::GetWindowRect(Handle(), &outer)) return;
    const ui::TwipsRect status = ControlPlace(kStatus);
    // The outer size goes to PlaceLogList in twips, where a window under 4000 by 3000 leaves the
    // list unmoved.
    const LogListPlace place = PlaceLogList(ToTwips(outer.right - outer.left), ToTwips(outer.bottom - outer.top),
                                            ClientWidthTwips(), ClientHeightTwips(), status.Height);
    if (place.Move) PlaceControl(kList, {0, 0, place.Width, place.Height});
  }

  LogViewer viewer_;
  ui::win32::FileIconCache icons_;
  ui::win32::PopupMenuOf<LogMenuItem> menu_;
};

}  // namespace

void OpenLogViewer(HWND owner, const LogViewerServices& services, Settings& settings,
                   const std::string& programDirectory) {
  // dynamic_cast picks out this viewer among every kind of open form.
  for (ui::win32::Form* form : ui::win32::Form::OpenForms()) {
    if (dynamic_cast<LogWindow*>(form) != nullptr) {
      ::ShowWindow(form->Handle(), SW_RESTORE);
      ::SetForegroundWindow(form->Handle());
      return;
    }
  }
  auto* window = new LogWindow(services, settings, programDirectory);
  // A window that could not be created is deleted here; one that opened deletes itself when
  // destroyed.
  if (!window->Open(owner)) delete window;
}

}  // namespace kavelin::log::win32
