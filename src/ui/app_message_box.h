#pragma once
// The one message box through which Kavelin says anything, titled with the
// application title unless a caller names another.

#include <cstdint>
#include <string>

#include "common/app_title.h"
#include "platform/message_box.h"

namespace kavelin {

// Returns the button chosen (platform::kIdYes, kIdNo, kIdOk), 0 when the box
// could not be shown. owner nullptr: the box belongs to no Kavelin window.
int AppMessageBox(platform::MessageBoxes& boxes, platform::NativeWindow owner, const std::string& text,
                  std::uint32_t flags, const std::string& title = kAppTitle);

}  // namespace kavelin
