#pragma once
// The system clipboard, for the texts the windows copy.

#include <string>

namespace kavelin::platform {

class Clipboard {
 public:
  virtual ~Clipboard() = default;
  // Empties the clipboard and puts the text on it as plain text (nothing for
  // an empty text). False when the clipboard could not be had.
  [[nodiscard]] virtual bool SetText(const std::string& text) noexcept = 0;
};

}  // namespace kavelin::platform
