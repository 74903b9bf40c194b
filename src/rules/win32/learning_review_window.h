#pragma once
// The learning review's window over LearningReview: opened from the tray
// menu, or when learning mode ends with programs remembered. A ticked folder
// row ticks every program of that folder. Lives for the whole run.
#include <windows.h>

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "platform/message_box.h"
#include "rules/learning_review.h"
#include "rules/learning_review_table.h"
#include "ui/win32/form.h"

namespace kavelin::rules::win32 {

class LearningReviewWindow;

class LearnForm final : public ui::win32::FormOf<LearningReviewControl> {
 public:
  explicit LearnForm(LearningReviewWindow& owner) noexcept : owner_(owner) {}

 private:
  void OnClick(const ui::ControlSpec& control) override;
  LearningReviewWindow& owner_;
};

class LearningReviewWindow {
 public:
  LearningReviewWindow(HWND owner, LearningReview& review, platform::MessageBoxes& boxes) noexcept
      : owner_(owner), review_(review), boxes_(boxes) {}
  ~LearningReviewWindow();
  LearningReviewWindow(const LearningReviewWindow&) = delete;
  LearningReviewWindow& operator=(const LearningReviewWindow&) = delete;

  // Shows the remembered programs afresh (made when not open) and brings it forward.
  void Open() noexcept;

 private:
  friend class LearnForm;
  void Fill();
  void TrustSelected();

  HWND owner_;
  LearningReview& review_;
  platform::MessageBoxes& boxes_;
  LearnForm form_{*this};
  // Each row of the list: its group, and its item (none for the folder's own row).
  std::vector<std::pair<std::size_t, std::optional<std::size_t>>> rows_;
};

}  // namespace kavelin::rules::win32
