#include "notify/info_popup_table.h"

#include <array>

#include "notify/info_popup.h"

namespace kavelin {
namespace {
// The tables keep a control to a line or two, as laid out by hand.
// clang-format off

using ui::ControlKind;
using ui::ControlSpec;
using C = InfoPopupControl;

constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kMessageColour = 0xFF8F54;  // RGB 84, 143, 255

constexpr std::array kControls = {
    ControlSpec{.Kind = ControlKind::Label, .Id = C::Title, .Left = 420, .Top = 120, .Caption = "Kavelin信息",
                .Font = {"宋体", 9}, .Colour = 0x000000},
    ControlSpec{.Kind = ControlKind::Image, .Id = C::DecisionIcon, .Left = 120, .Top = 90, .Width = 195, .Height = 195},
    // A plain label with the arrow pointer; the window finds clicks on it by place.
    ControlSpec{.Kind = ControlKind::Label, .Id = C::Close, .Left = 4680, .Top = 75, .Caption = "x",
                .Font = {"Tahoma", 9}, .Colour = 0x808080},
    // Four lines of the message; a wrapped one scrolls with the arrows.
    ControlSpec{.Kind = ControlKind::TextBox, .Id = C::Message, .Left = 360, .Top = 420, .Width = 4155,
                .Height = 810, .Font = {"Tahoma", 8}, .Colour = kMessageColour},
    // The decision beneath it, never scrolled away.
    ControlSpec{.Kind = ControlKind::Label, .Id = C::Outcome, .Left = 360, .Top = 1275,
                .Font = {"Tahoma", 8}, .Colour = kMessageColour},
};

static_assert(ui::IdsFollowRows<InfoPopupControl>(kControls));

constexpr ui::FormSpec kForm{.ClassName = "frm_Inf",
                             .Caption = "Kavelin信息",
                             .Width = kInfoWidth,
                             .Height = kInfoHeight,
                             .Border = ui::FormBorder::None,
                             .Controls = kControls,
                             .Background = kWhite};

// clang-format on
}  // namespace

const ui::FormSpec& InfoPopupForm() noexcept { return kForm; }

}  // namespace kavelin
