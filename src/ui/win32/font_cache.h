#pragma once
// The fonts of one window, made once per face, size and style at the
// window's DPI and deleted with the window.
#include <windows.h>

#include <string>
#include <vector>

#include "ui/form_table.h"
#include "ui/win32/window_handles.h"

namespace kavelin::ui::win32 {

// The face used where a table names none: the dialog font of a Chinese Windows.
inline constexpr const char* kDefaultFace = "宋体";

class FontCache {
 public:
  explicit FontCache(int dpi) noexcept : dpi_(dpi) {}
  // The font asked for by name; null when even the fallback cannot be made.
  [[nodiscard]] HFONT Get(const FontSpec& wanted);

 private:
  struct Entry {
    std::string Face;
    double Points;
    bool Bold, Underline;
    UniqueGdiObject Font;
  };
  int dpi_;
  std::vector<Entry> fonts_;
};

}  // namespace kavelin::ui::win32
