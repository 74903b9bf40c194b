#pragma once
// "定位" of the log viewer: Explorer with the file selected, as the decision
// prompt opens it, or a message when the file is gone. Window thread only.

#include <string>

#include "log/log_viewer.h"
#include "platform/file_system.h"
#include "platform/message_box.h"
#include "platform/shell.h"
#include "prompt/locate_file.h"

namespace kavelin::app {

class LocateInExplorer final : public FileLocator {
 public:
  LocateInExplorer(platform::FileSystem& files, platform::Shell& shell, platform::MessageBoxes& boxes)
      : files_(files), shell_(shell), boxes_(boxes) {}
  void Locate(const std::string& path, platform::NativeWindow owner) noexcept override {
    LocateFile(files_, shell_, boxes_, path, owner);
  }

 private:
  platform::FileSystem& files_;
  platform::Shell& shell_;
  platform::MessageBoxes& boxes_;
};

}  // namespace kavelin::app
