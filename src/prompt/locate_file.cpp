#include "prompt/locate_file.h"

#include "common/file_exists.h"
#include "rules/rule_messages.h"
#include "ui/app_message_box.h"

namespace kavelin {

std::string LocateFileParameters(const std::string& path) { return "/select,\"" + path + "\""; }

void LocateFile(platform::FileSystem& files, platform::Shell& shell, platform::MessageBoxes& boxes,
                const std::string& path, platform::NativeWindow owner) noexcept {
  try {
    if (FileExists(files, path)) {
      (void)shell.Execute("explorer.exe", LocateFileParameters(path));
    } else {
      AppMessageBox(boxes, owner, std::string(kFileMissingText), platform::kMbIconWarning);
    }
  } catch (...) {
    // Nothing opened; the user can click again.
  }
}

}  // namespace kavelin
