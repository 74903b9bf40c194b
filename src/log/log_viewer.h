#pragma once
// The log viewer frm_Log "日志" as logic: the list of rows, the status line,
// the context menu's enabling and its commands. The window is a virtual list
// over Rows(): it asks for the texts and icons of the rows it draws.

#include <cstdint>
#include <string>

#include "settings/settings.h"
#include "log/log_rows.h"
#include "log/log_store.h"
#include "log/save_folder.h"
#include "platform/clipboard.h"
#include "platform/file_system.h"
#include "platform/message_box.h"
#include "platform/native_window.h"
#include "platform/profile_file.h"

namespace kavelin {

inline constexpr const char* kLogCaption = "日志";
inline constexpr const char* kLogColumnTitle = "当前日志信息";
inline constexpr const char* kConfirmClearText = "确认清除?";
inline constexpr const char* kSaveFailedText = "无法完成操作";
inline constexpr const char* kSaveDialogTitle = "保存";

// The status line: "日志-> " and the number of records shown, or "当前没有日志".
[[nodiscard]] std::string LogStatusText(std::int64_t rowCount);

// Which items of the context menu can be chosen. "刷新" always can, and so can
// "200%比例显示": the display size is a setting, and a setting that could not
// be turned back while the log is empty would stick until the next record.
struct LogMenuEnabling {
  bool Refresh = true;
  bool Large = true;    // "200%比例显示"
  bool Locate = false;  // "定位"
  bool Copy = false;    // "复制"
  bool Save = false;    // "保存日志..."
  bool Clear = false;   // "清除日志"
  friend bool operator==(const LogMenuEnabling&, const LogMenuEnabling&) = default;
};
// selectedRow counts from 1; 0 when no row is selected.
[[nodiscard]] LogMenuEnabling MenuEnablingFor(std::int64_t rowCount, std::int64_t selectedRow) noexcept;

// What "定位" hands on: the row's text from the second character after its
// first ">" (the label and the space after it skipped).
[[nodiscard]] std::string LocatePathOf(const std::string& rowText);

// The display sizes that follow LargeShow.
struct LogDisplaySize {
  int IconPixels;     // 16 or 32
  double FontPoints;  // 8 or 12
  int ColumnTwips;    // 8000 or 12000: set only when the window opens
};
[[nodiscard]] LogDisplaySize DisplaySizeFor(bool largeShow) noexcept;

// "定位": opens Explorer on a file, or tells the user it is missing.
class FileLocator {
 public:
  virtual ~FileLocator() = default;
  virtual void Locate(const std::string& path, platform::NativeWindow owner) noexcept = 0;
};

struct LogViewerServices {
  platform::FileSystem& Files;
  platform::MessageBoxes& Boxes;
  platform::ProfileFile& Profile;
  platform::Clipboard& Clipboard;
  LogStore& Store;
  FileLocator& Locator;
  SaveFolder& DialogFolder;
};

class LogViewer {
 public:
  LogViewer(LogViewerServices services, Settings& settings, std::string programDirectory);

  [[nodiscard]] const LogRows& Rows() const noexcept { return rows_; }
  [[nodiscard]] std::string StatusText() const { return LogStatusText(rows_.RowCount()); }
  [[nodiscard]] LogDisplaySize DisplaySize() const noexcept { return DisplaySizeFor(settings_.LargeShow); }
  [[nodiscard]] bool LargeShow() const noexcept { return settings_.LargeShow; }

  // ReadLog: the list filled again from Log.dat; no row is selected afterwards.
  void ReadLog();
  // "200%比例显示": LargeShow turned over and written to Set.ini at once, so
  // the choice survives a crash; then the list is read again.
  void ToggleLargeShow() noexcept;
  // "定位" on the selected row (from 1; 0 for none).
  void LocateRow(std::int64_t selectedRow, platform::NativeWindow window) noexcept;
  // "复制": the selected row's whole text, label included, onto the clipboard.
  void CopyRow(std::int64_t selectedRow) noexcept;
  // Where the dialog of "保存日志..." opens: the folder last saved to, else
  // the documents folder; empty leaves it to the dialog.
  [[nodiscard]] std::string SaveDialogFolder() const noexcept;
  // "保存日志..." once the dialog gave path (empty: cancelled, nothing
  // happens). A file that cannot be written gives "无法完成操作".
  void SaveTo(const std::string& path, platform::NativeWindow window) noexcept;
  // "清除日志": after "确认清除?" is answered Yes, the list is emptied and
  // Log.dat cut to nothing. True when it was cleared.
  bool ClearLog(platform::NativeWindow window) noexcept;

 private:
  LogViewerServices services_;
  Settings& settings_;
  std::string programDirectory_;
  LogRows rows_;
};

}  // namespace kavelin
