/*
 * Shows nothing: each call is recorded, then the next scripted answer is handed out in order.
 */
#include "platform/fake/fake_message_boxes.h"

namespace kavelin::platform::fake {

int FakeMessageBoxes::Show(NativeWindow owner, const std::string& text, const std::string& title,
                           std::uint32_t flags) noexcept {
  try {
    Calls.push_back({owner, text, title, flags});
  } catch (...) {
    // An allocation failure returns 0 without using up an answer.
    return 0;
  }
  if (Answers.empty()) return kIdOk;
  const int answer = Answers.front();
  Answers.pop_front();
  return answer;
}

}  // namespace kavelin::platform::fake
