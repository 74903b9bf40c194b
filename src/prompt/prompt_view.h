#pragma once
// The decision prompt's windows, frm_Mon and its tool tip frm_Tip, as the
// prompt's logic drives them. The view does what it is told and reports the
// user's actions back to DecisionPrompt; it keeps no decision state.

#include <cstdint>
#include <string>

#include "prompt/details_panel.h"
#include "prompt/prompt_choices.h"
#include "prompt/prompt_placement.h"

namespace kavelin {

class PromptView {
 public:
  virtual ~PromptView() = default;

  // Makes both windows, hidden: the prompt with its fonts and hand cursors
  // set and the fallback icon hidden, and the tip. False when the prompt
  // window could not be made.
  [[nodiscard]] virtual bool Load() noexcept = 0;
  // Destroys both windows.
  virtual void Unload() noexcept = 0;
  // Shows (without a change of size or place) or hides the prompt window.
  virtual void Show(bool visible) noexcept = 0;

  // Sizes in twips.
  virtual void ScreenSize(std::int32_t& width, std::int32_t& height) noexcept = 0;
  virtual void WindowSize(std::int32_t& width, std::int32_t& height) noexcept = 0;
  virtual void MoveTo(PromptPlace place) noexcept = 0;
  // The window's left and top, in whole twips.
  virtual void Position(PromptPos& place) noexcept = 0;
  // Puts the prompt and its tip in the topmost band.
  virtual void MakeTopmost() noexcept = 0;

  virtual void ShowChoices(const PromptChoices& choices) noexcept = 0;
  [[nodiscard]] virtual std::int32_t TextWidth(PanelText label, const std::string& text) noexcept = 0;
  virtual void ShowDetails(const DetailsPanel& panel) noexcept = 0;
  // The first icon of each file, or the fallback picture for a file without one.
  virtual void DrawIcons(const std::string& programPath, const std::string& parentPath) noexcept = 0;

  // The label's left and top on the screen, in twips.
  virtual void TextScreenPlace(PanelText label, std::int32_t& left, std::int32_t& top) noexcept = 0;
  // The size in twips of the tip window showing text.
  virtual void TipSize(const std::string& text, std::int32_t& width, std::int32_t& height) noexcept = 0;
  // Places the tip at (left, top) twips and shows it without activating it;
  // hand is the hand pointer over the tip, else the arrow.
  virtual void ShowTip(const std::string& text, std::int32_t left, std::int32_t top, bool hand) noexcept = 0;
  virtual void HideTip() noexcept = 0;
};

}  // namespace kavelin
