/*
 * Shows LearningReview's remembered programs in one list: a row per folder, ending in a backslash,
 * then an indented row per program with its signer, count and last-seen time. rows_ maps each list
 * row back to a group and item, so Fill must have run before ticks are read. TrustSelected passes
 * the ticks to the review, asks it to trust them, and then refills.
 */
#include "rules/win32/learning_review_window.h"

#include <commctrl.h>

#include <string>

#include "common/diagnostics.h"
#include "common/local_time_text.h"
#include "platform/win32/wide_text.h"
#include "ui/app_message_box.h"
#include "ui/win32/list_view.h"

namespace kavelin::rules::win32 {

using C = LearningReviewControl;
using ui::win32::ListView;

namespace {

void NoteFailure(const char* what) noexcept { diagnostics::Note({.Source = "learning review", .What = what}); }

// Sets the text of one sub-item; the wide copy lives until SendMessageW returns, which is as long
// as the message needs it.
void SetCell(HWND list, int row, int column, const std::string& text) {
  std::wstring wide = platform::win32::Widen(text);
  LVITEMW item{};
  item.iSubItem = column;
  item.pszText = wide.data();
  ::SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

// Keeps what follows the last backslash or slash: "C:\Tools\a.exe" gives "a.exe", and a path with
// neither comes back whole.
std::string NameOf(const std::string& path) {
  const std::size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

void LearnForm::OnClick(const ui::ControlSpec& control) {
  if (IdOf(control) == C::TrustButton) owner_.TrustSelected();
}

LearningReviewWindow::~LearningReviewWindow() {
  if (form_.IsOpen()) ::DestroyWindow(form_.Handle());
}

void LearningReviewWindow::Open() noexcept {
  try {
    // A window already open is reused; if it cannot be made, nothing is reloaded or shown.
    if (!form_.IsOpen() && !form_.Create(LearningReviewForm(), owner_)) return;
    review_.Reload();
    Fill();
    ::ShowWindow(form_.Handle(), SW_SHOW);
    ::SetForegroundWindow(form_.Handle());
  } catch (...) {
    NoteFailure("no memory to show the learned programs");
  }
}

void LearningReviewWindow::Fill() {
  const HWND list = form_.Control(C::List);
  if (list == nullptr) return;
  ListView view(list);
  ::SendMessageW(list, WM_SETREDRAW, FALSE, 0);
  view.Clear();
  rows_.clear();
  const auto& groups = review_.Groups();
  for (std::size_t g = 0; g < groups.size(); ++g) {
    // Folder row: its rows_ entry has no item, which TrustSelected reads as the whole folder.
    int row = view.Insert(view.Count(), groups[g].Folder + "\\");
    rows_.emplace_back(g, std::nullopt);
    for (std::size_t i = 0; i < groups[g].Items.size(); ++i) {
      const ReviewItem& item = groups[g].Items[i];
      row = view.Insert(view.Count(), "    " + NameOf(item.Program.Path));
      SetCell(list, row, 1, item.Program.Signer.empty() ? std::string("-") : item.Program.Signer);
      SetCell(list, row, 2, std::to_string(item.Program.Count));
      SetCell(list, row, 3, FormatLocalTime(item.Program.LastSeen));
      view.SetChecked(row, item.Checked);
      rows_.emplace_back(g, i);
    }
  }
  ::SendMessageW(list, WM_SETREDRAW, TRUE, 0);
  // The program count is all rows less one folder row per group: two groups of 3 and 1 programs
  // give 6 rows, so 4.
  form_.SetText(C::StatusBar,
                "共" + std::to_string(review_.Groups().empty() ? 0 : rows_.size() - groups.size()) + "个程序");
}

void LearningReviewWindow::TrustSelected() {
  try {
    const HWND list = form_.Control(C::List);
    if (list == nullptr) return;
    const ListView view(list);
    // Bounded by both the list and rows_, so a list row without a mapping is skipped.
    for (int row = 0; row < view.Count() && static_cast<std::size_t>(row) < rows_.size(); ++row) {
      const auto& [group, item] = rows_[static_cast<std::size_t>(row)];
      if (!item) {
        if (view.Checked(row)) review_.CheckFolder(group, true);
      } else if (view.Checked(row)) {
        review_.Check(group, *item, true);
      }
    }
    // The list is refilled so it shows the review as it stands after trusting; the warning appears
    // only when some programs were not stored.
    const ReviewOutcome outcome = review_.TrustSelected();
    Fill();
    if (outcome.NotStored > 0) {
      (void)AppMessageBox(boxes_, form_.Handle(), kReviewNotAllTrustedText, platform::kMbIconWarning);
    }
    form_.SetText(C::StatusBar, "已信任" + std::to_string(outcome.Trusted) + "个程序");
  } catch (...) {
    NoteFailure("trusting the ticked programs failed");
  }
}

}  // namespace kavelin::rules::win32
