/*
 * Opens Explorer on a file's folder with the file selected, or warns the user when the file is
 * missing. A failed start or any exception is written to diagnostics and never leaves the
 * function.
 */
#include "prompt/locate_file.h"

#include "common/diagnostics.h"
#include "common/file_exists.h"
#include "platform/this_thread.h"
#include "rules/rule_messages.h"
#include "ui/app_message_box.h"

namespace kavelin {

std::string LocateFileParameters(const std::string& path) { return "/select,\"" + path + "\""; }

void LocateFile(platform::FileSystem& files, platform::Shell& shell, platform::MessageBoxes& boxes,
                const std::string& path, platform::NativeWindow owner) noexcept {
  try {
    if (FileExists(files, path)) {
      if (!shell.StartExplorer(LocateFileParameters(path))) {
        // The error is read right after the failed start, before another call can replace the
        // system's last error.
        const std::uint32_t error = platform::LastSystemError();
        diagnostics::Note(
            {.Source = "prompt", .What = "showing a file in Explorer failed", .Path = path, .SystemError = error});
      }
    } else {
      // This warning is the only thing the user sees; a failed Explorer start shows no box.
      AppMessageBox(boxes, owner, std::string(kFileMissingText), platform::kMbIconWarning);
    }
  } catch (...) {
    // A click has no one to tell: nothing opened, and the user can click again.
    diagnostics::Note({.Source = "prompt", .What = "showing a file failed", .Path = path});
  }
}

}  // namespace kavelin
