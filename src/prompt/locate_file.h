#pragma once
// Showing a program file in Explorer: its folder opens with the file selected.
// Used by the decision prompt's paths and by the log viewer.

#include <string>

#include "platform/file_system.h"
#include "platform/message_box.h"
#include "platform/native_window.h"
#include "platform/shell.h"

namespace kavelin {

// What Explorer is given: "/select," and the path in quotes, so that a comma
// in the path cannot change what Explorer opens or selects.
[[nodiscard]] std::string LocateFileParameters(const std::string& path);

// Opens Explorer on the file's folder with the file selected. A path that is
// missing or a folder gives the warning "文件不存在", owned by owner (nullptr
// for none), and opens nothing.
void LocateFile(platform::FileSystem& files, platform::Shell& shell, platform::MessageBoxes& boxes,
                const std::string& path, platform::NativeWindow owner) noexcept;

}  // namespace kavelin
