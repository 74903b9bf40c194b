#include "log/log_viewer_table.h"

#include "log/log_viewer.h"

namespace kavelin {
namespace {
// The tables keep a control to a line or two, as laid out by hand.
// clang-format off

using ui::ControlKind;
using ui::ControlSpec;

// The column is as wide as LargeShow says when the window opens.
constexpr std::array kColumns = {ui::ColumnSpec{kLogColumnTitle, 8000}};

// A virtual list: it asks the window for the rows it draws. No border, one
// row selected at a time, the selection shown only while the list has the
// focus, and the whole row marked when selected.
constexpr std::array kControls = {
    ControlSpec{.Kind = ControlKind::ListView, .Id = LogViewerControl::List, .Left = 0, .Top = 0, .Width = 12855,
                .Height = 6030, .Font = {"tahoma", 8}, .Columns = kColumns,
                .ListOptions = ui::kListVirtual | ui::kListSingleSelect | ui::kListNoBorder | ui::kListFullRowSelect},
    ControlSpec{.Kind = ControlKind::StatusBar, .Id = LogViewerControl::StatusBar, .Left = 0, .Top = 6060, .Width = 12855,
                .Height = kLogStatusBarHeight, .Font = {"宋体", 9}},
};

static_assert(ui::IdsFollowRows<LogViewerControl>(kControls));

// Sizable; without a taskbar button a minimised viewer would be out of reach, so
// it has no minimise box.
constexpr ui::FormSpec kForm{.ClassName = "frm_Log",
                             .Caption = kLogCaption,
                             .Width = 12855,
                             .Height = 6390,
                             .Border = ui::FormBorder::SizableNoMinimize,
                             .ProgramIcon = true,
                             .Controls = kControls};

// clang-format on
}  // namespace

const ui::FormSpec& LogViewerForm() noexcept { return kForm; }

}  // namespace kavelin
