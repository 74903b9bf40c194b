#include "log/log_viewer.h"

#include "common/diagnostics.h"
#include "ui/app_message_box.h"

namespace kavelin {
namespace {

// The byte index just past the UTF-8 character that starts at index.
std::size_t NextCharacter(const std::string& text, std::size_t index) noexcept {
  if (index >= text.size()) return text.size();
  ++index;
  while (index < text.size() && (static_cast<unsigned char>(text[index]) & 0xC0) == 0x80) ++index;
  return index;
}

// Each command of the log viewer is where a failure of its own ends: the
// window stays usable, and the failure is written down.
void NoteFailure(const char* what) noexcept { diagnostics::Note({.Source = "log viewer", .What = what}); }

}  // namespace

std::string LogStatusText(std::int64_t rowCount) {
  if (rowCount <= 0) return "当前没有日志";
  return "日志-> " + std::to_string(rowCount / kRowsPerRecord);
}

LogMenuEnabling MenuEnablingFor(std::int64_t rowCount, std::int64_t selectedRow) noexcept {
  const bool rows = rowCount > 0;
  const bool selected = rows && selectedRow >= 1 && selectedRow <= rowCount;
  const std::int32_t place = PlaceOfRow(selectedRow).Row;
  return {.Refresh = true,
          .Large = true,
          .Locate = selected && (place == kProgramRow || place == kParentRow),
          .Copy = selected,
          .Save = rows,
          .Clear = rows};
}

std::string LocatePathOf(const std::string& rowText) {
  // Without a ">" the text starts one character in, as a search that finds
  // nothing gives position 0.
  const std::size_t mark = rowText.find('>');
  const std::size_t start = mark == std::string::npos ? NextCharacter(rowText, 0) : NextCharacter(rowText, mark + 1);
  return rowText.substr(start);
}

LogDisplaySize DisplaySizeFor(bool largeShow) noexcept {
  return largeShow ? LogDisplaySize{32, 12, 12000} : LogDisplaySize{16, 8, 8000};
}

LogViewer::LogViewer(LogViewerServices services, Settings& settings, std::string programDirectory)
    : services_(services), settings_(settings), programDirectory_(std::move(programDirectory)) {}

void LogViewer::ReadLog() {
  try {
    rows_.ReadLog(services_.Files, services_.Store.LogPath());
  } catch (...) {
    rows_.Clear();  // out of memory: an empty list rather than half of one
    NoteFailure("no memory to read the log");
  }
}

void LogViewer::ToggleLargeShow() noexcept {
  settings_.LargeShow = !settings_.LargeShow;
  try {
    (void)SaveSettings(services_.Profile, programDirectory_, settings_);  // a failed write is noted there
  } catch (...) {
    // Written again at the exit.
    NoteFailure("no memory to save the settings");
  }
  ReadLog();
}

void LogViewer::LocateRow(std::int64_t selectedRow, platform::NativeWindow window) noexcept {
  if (selectedRow < 1 || selectedRow > rows_.RowCount()) return;
  try {
    services_.Locator.Locate(LocatePathOf(rows_.RowText(selectedRow)), window);
  } catch (...) {
    NoteFailure("showing a logged file failed");
  }
}

void LogViewer::CopyRow(std::int64_t selectedRow) noexcept {
  if (selectedRow < 1 || selectedRow > rows_.RowCount()) return;
  try {
    if (!services_.Clipboard.SetText(rows_.RowText(selectedRow))) NoteFailure("copying a log row failed");
  } catch (...) {
    NoteFailure("no memory to copy a log row");
  }
}

std::string LogViewer::SaveDialogFolder() const noexcept {
  try {
    return services_.DialogFolder.InitialFolder();
  } catch (...) {
    return {};
  }
}

void LogViewer::SaveTo(const std::string& path, platform::NativeWindow window) noexcept {
  if (path.empty()) return;
  bool saved = false;
  try {
    if (auto file = services_.Files.Open(path, platform::FileAccess::Write, platform::FileCreation::CreateAlways)) {
      saved = rows_.WriteText(*file);
    }
  } catch (...) {
    saved = false;
  }
  if (!saved) {
    AppMessageBox(services_.Boxes, window, kSaveFailedText, platform::kMbIconWarning);
    return;
  }
  try {
    services_.DialogFolder.Saved(path);
  } catch (...) {
    // The next dialog opens where it would have.
    NoteFailure("remembering the folder saved to failed");
  }
}

bool LogViewer::ClearLog(platform::NativeWindow window) noexcept {
  const int answer =
      AppMessageBox(services_.Boxes, window, kConfirmClearText, platform::kMbYesNo | platform::kMbIconInformation);
  // Only a Yes clears: a box that could not be shown loses nothing.
  if (answer != platform::kIdYes) return false;
  rows_.Clear();
  services_.Store.TruncateLogFile();
  return true;
}

}  // namespace kavelin
