/*
 * Hands the box to the platform's message boxes, passing title before flags as Show takes them.
 */
#include "ui/app_message_box.h"

namespace kavelin {

int AppMessageBox(platform::MessageBoxes& boxes, platform::NativeWindow owner, const std::string& text,
                  std::uint32_t flags, const std::string& title) {
  return boxes.Show(owner, text, title, flags);
}

}  // namespace kavelin
