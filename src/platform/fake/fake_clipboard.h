#pragma once
// The clipboard of host tests: it keeps the last text put on it.

#include <string>

#include "platform/clipboard.h"

namespace kavelin::platform::fake {

class FakeClipboard final : public Clipboard {
 public:
  bool SetText(const std::string& text) noexcept override {
    try {
      Text = text;
      ++Puts;
      return true;
    } catch (...) {
      return false;
    }
  }
  std::string Text;
  int Puts = 0;
};

}  // namespace kavelin::platform::fake
