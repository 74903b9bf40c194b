/*
 * Hands out fonts by face, point size, bold and underline, making each once at the cache's DPI.
 * Get searches the list in order; on a miss it creates the font, and the vector keeps ownership so
 * the handle lives as long as the cache.
 */
#include "ui/win32/font_cache.h"

#include "platform/win32/wide_text.h"
#include "ui/twips.h"

namespace kavelin::ui::win32 {

HFONT FontCache::Get(const FontSpec& wanted) {
  // A null face means the default, stored by name so that both ask for the same entry.
  const std::string face = wanted.Face ? wanted.Face : kDefaultFace;
  for (const auto& entry : fonts_) {
    if (entry.Face == face && entry.Points == wanted.Points && entry.Bold == wanted.Bold &&
        entry.Underline == wanted.Underline) {
      return static_cast<HFONT>(entry.Font.Get());
    }
  }
  const std::wstring wideFace = platform::win32::Widen(face);
  // A negative height asks for the character height, as point sizes mean it.
  UniqueGdiObject font(::CreateFontW(-PointsToPixels(wanted.Points, dpi_), 0, 0, 0, wanted.Bold ? FW_BOLD : FW_NORMAL,
                                     FALSE, wanted.Underline ? TRUE : FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                     CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                                     wideFace.c_str()));
  // The stock font is not stored, so a later call tries to make the font again.
  if (!font) return static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
  const HFONT result = static_cast<HFONT>(font.Get());
  fonts_.push_back({face, wanted.Points, wanted.Bold, wanted.Underline, std::move(font)});
  return result;
}

}  // namespace kavelin::ui::win32
