#pragma once
// Message boxes for host tests: every call is recorded, and the answers come
// from a script the test fills (kIdOk once the script runs out).

#include <deque>
#include <vector>

#include "platform/message_box.h"

namespace kavelin::platform::fake {

class FakeMessageBoxes final : public MessageBoxes {
 public:
  struct Call {
    NativeWindow Owner;
    std::string Text;
    std::string Title;
    std::uint32_t Flags;
  };

  int Show(NativeWindow owner, const std::string& text, const std::string& title,
           std::uint32_t flags) noexcept override;

  std::vector<Call> Calls;
  std::deque<int> Answers;
};

}  // namespace kavelin::platform::fake
