#pragma once
// The decision prompt's two windows, the prompt and its tip, as the view of
// DecisionPrompt: they show what it says and pass the user's actions to it.
// The windows are made when the prompt opens and destroyed when it closes;
// this object lives for the whole run.
#include <windows.h>

#include <cstdint>
#include <string>

#include "facts/errand_threads.h"
#include "prompt/decision_prompt.h"
#include "prompt/prompt_table.h"
#include "prompt/prompt_view.h"
#include "ui/win32/form.h"
#include "ui/win32/window_handles.h"

namespace kavelin::prompt::win32 {

class PromptWindow;

// The prompt: the held program's details and the choice of what to do with it.
class MonitorForm final : public ui::win32::FormOf<PromptControl> {
 public:
  explicit MonitorForm(PromptWindow& owner) noexcept : owner_(owner) {}

 private:
  void OnCreated() override;
  void OnClick(const ui::ControlSpec& control) override;
  void OnLinkHover(const ui::ControlSpec& link) override;
  void OnMouseMove(POINT clientPixels) override;
  void OnDrawPicture(const ui::ControlSpec& control, HDC dc, const RECT& area) override;
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

  // The control under a point of the window other than a frame, or nullptr:
  // the labels and pictures take the mouse themselves.
  [[nodiscard]] const ui::ControlSpec* ControlAt(POINT clientPixels) const noexcept;
  // The two paths open Explorer at the press of any button; the left one
  // arrives as their click, the others through this.
  static LRESULT CALLBACK PathProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                   DWORD_PTR data) noexcept;

  PromptWindow& owner_;
};

// The tip: one bordered label that the window takes the size of.
class TipForm final : public ui::win32::FormOf<PromptTipControl> {
 public:
  explicit TipForm(PromptWindow& owner) noexcept : owner_(owner) {}
  // The hand over a path that a click shows in Explorer, else the arrow.
  void SetHandPointer(bool hand) noexcept { hand_ = hand; }

 private:
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

  PromptWindow& owner_;
  bool hand_ = true;
};

class PromptWindow final : public PromptView {
 public:
  // owner keeps both windows off the taskbar. The icons are read through
  // errands, when given (reading opens the file, which another program can
  // hold up); without, at once.
  explicit PromptWindow(HWND owner, ErrandThreads* errands = nullptr) noexcept : owner_(owner), errands_(errands) {}
  // The prompt whose view this is, which the user's actions go to; set once,
  // before the first PresentQueue. Not given at construction: the prompt is
  // made with this view.
  void ReportTo(DecisionPrompt& prompt) noexcept { prompt_ = &prompt; }
  // Makes both windows, hidden, once and for the whole run. Creating a window
  // can wait for other programs (the window system sends them messages), and
  // when a program is being held that wait could last for ever; made at
  // start-up, before anything is held, the prompt only has to be filled and
  // shown. Load and Unload then show and hide the same windows.
  [[nodiscard]] bool Prepare() noexcept;

  bool Load() noexcept override;
  void Unload() noexcept override;
  void Show(bool visible) noexcept override;
  void ScreenSize(std::int32_t& width, std::int32_t& height) noexcept override;
  void WindowSize(std::int32_t& width, std::int32_t& height) noexcept override;
  void MoveTo(PromptPlace place) noexcept override;
  void Position(PromptPos& place) noexcept override;
  void MakeTopmost() noexcept override;
  void ShowChoices(const PromptChoices& choices) noexcept override;
  std::int32_t TextWidth(PanelText label, const std::string& text) noexcept override;
  void ShowDetails(const DetailsPanel& panel) noexcept override;
  void DrawIcons(const std::string& programPath, const std::string& parentPath) noexcept override;
  void TextScreenPlace(PanelText label, std::int32_t& left, std::int32_t& top) noexcept override;
  void TipSize(const std::string& text, std::int32_t& width, std::int32_t& height) noexcept override;
  void ShowTip(const std::string& text, std::int32_t left, std::int32_t top, bool hand) noexcept override;
  void HideTip() noexcept override;

  [[nodiscard]] HWND Handle() const noexcept { return monitor_.Handle(); }

 private:
  friend class MonitorForm;
  friend class TipForm;

  [[nodiscard]] DecisionPrompt* Prompt() const noexcept { return prompt_; }
  [[nodiscard]] HICON IconOf(const ui::ControlSpec& picture) const noexcept;

  HWND owner_;
  ErrandThreads* errands_;
  DecisionPrompt* prompt_ = nullptr;
  MonitorForm monitor_{*this};
  TipForm tip_{*this};
  ui::win32::UniqueIcon programIcon_;
  ui::win32::UniqueIcon parentIcon_;
  HICON fallbackIcon_ = nullptr;  // shared, never destroyed
};

}  // namespace kavelin::prompt::win32
