/*
 * Describes the learning review window as constant data. It holds a list view with check boxes and
 * four columns, the trust button under the list's right edge and a status bar. All of them sit in
 * a fixed-border form. LearningReviewForm hands out that one table.
 */
#include "rules/learning_review_table.h"

#include <array>

#include "rules/learning_review.h"

namespace kavelin {
namespace {
// clang-format off

using ui::ColumnSpec;
using ui::ControlKind;
using ui::ControlSpec;
using C = LearningReviewControl;

constexpr ui::FontSpec kTahoma8{"Tahoma", 8};
constexpr ui::FontSpec kTahoma825{"Tahoma", 8.25};
constexpr ui::FontSpec kSimSun9{"宋体", 9};

constexpr std::array kReviewColumns = {ColumnSpec{"程序", 4800}, ColumnSpec{"签名", 2400}, ColumnSpec{"次数", 700},
                                       ColumnSpec{"最后运行", 2000}};
constexpr std::array kReviewControls = {
    ControlSpec{.Kind = ControlKind::ListView, .Id = C::List, .Left = 60, .Top = 60, .Width = 10140, .Height = 4800,
                .Font = kTahoma8, .Columns = kReviewColumns,
                .ListOptions = ui::kListCheckBoxes | ui::kListFullRowSelect | ui::kListKeepSelection},
    ControlSpec{.Kind = ControlKind::Button, .Id = C::TrustButton, .Left = 8700, .Top = 4980, .Width = 1500,
                .Height = 345, .Caption = kTrustSelectedText, .Font = kTahoma825, .HandCursor = true},
    ControlSpec{.Kind = ControlKind::StatusBar, .Id = C::StatusBar, .Font = kSimSun9},
};
// Compilation stops when ui::IdsFollowRows rejects this table against LearningReviewControl. A row
// added, removed or moved must keep that check satisfied.
static_assert(ui::IdsFollowRows<LearningReviewControl>(kReviewControls));

constexpr ui::FormSpec kReview{.ClassName = "frm_Learn", .Caption = kReviewCaption, .Width = 10320, .Height = 5760,
                               .Border = ui::FormBorder::FixedSingle, .ProgramIcon = true,
                               .Controls = kReviewControls};

// clang-format on
}  // namespace

// Returns the same static table on every call, so the reference stays valid for the life of the
// program.
const ui::FormSpec& LearningReviewForm() noexcept { return kReview; }

}  // namespace kavelin
