/*
 * Lays out the About window and a borderless message window as constant form specs in twips,
 * returned by reference from the two accessors at the end. The About table holds a banner frame
 * with the shield icon and title, a details frame with version, notice and contact labels below
 * it, and then the OK button.
 */
#include "settings/about_table.h"

#include <array>

#include "ui/picture_ids.h"

namespace kavelin::settings {

namespace {
// The tables keep a control to a line or two, as laid out by hand.
// clang-format off

using ui::ControlKind;
using ui::ControlSpec;
using C = AboutControl;

// One 8-point font shared by the detail labels.
constexpr ui::FontSpec kSansSerif8{"MS Sans Serif", 8};

// The frames stack with an overlap: the banner ends at -60 + 975 = 915, and the details frame
// starts at 840, so 75 twips are shared.
constexpr std::array kAboutControls = {
    // The top band's upper edge lies outside the window, so only its lower edge shows.
    ControlSpec{.Kind = ControlKind::Frame, .Id = C::BannerFrame, .Left = 0, .Top = -60, .Width = 4635, .Height = 975},
    ControlSpec{.Kind = ControlKind::Image, .Id = C::Shield, .Container = C::BannerFrame, .Left = 720, .Top = 300,
                .Width = 480, .Height = 480, .Icon = KAVELIN_ICON_SHIELD},
    ControlSpec{.Kind = ControlKind::Label, .Id = C::Title, .Container = C::BannerFrame, .Left = 1320, .Top = 180,
                .Caption = "Kavelin", .Font = {"Tahoma", 26.25}},
    ControlSpec{.Kind = ControlKind::Frame, .Id = C::DetailsFrame, .Left = 0, .Top = 840, .Width = 4635, .Height = 1575},
    ControlSpec{.Kind = ControlKind::Label, .Id = C::Version, .Container = C::DetailsFrame, .Left = 1860, .Top = 300,
                .Caption = "版本: 3.0", .Font = kSansSerif8},
    ControlSpec{.Kind = ControlKind::Label, .Id = C::LegalNotice, .Container = C::DetailsFrame, .Left = 720, .Top = 660,
                .Caption = "", .Font = kSansSerif8},
    ControlSpec{.Kind = ControlKind::Label, .Id = C::Contact, .Container = C::DetailsFrame, .Left = 1320, .Top = 1080,
                .Caption = kAboutContactLine, .Font = kSansSerif8},
    ControlSpec{.Kind = ControlKind::Button, .Id = C::Ok, .Left = 0, .Top = kAboutOkTop, .Width = 975,
                .Height = 315, .Caption = "确定", .Default = true, .HandCursor = true},
};

// The build stops if ui::IdsFollowRows rejects this table's pairing of ids and rows.
static_assert(ui::IdsFollowRows<AboutControl>(kAboutControls));

constexpr ui::FormSpec kAbout{.ClassName = "frm_About",
                              .Caption = "关于",
                              .Width = 4665,
                              .Height = 2880,
                              .Border = ui::FormBorder::FixedTool,
                              .ProgramIcon = false,
                              .Controls = kAboutControls};

// The message form has no border and no controls of its own.
constexpr ui::FormSpec kMessage{.ClassName = "frm_Msg",
                                .Caption = "",
                                .Width = 4050,
                                .Height = 1245,
                                .Border = ui::FormBorder::None,
                                .ProgramIcon = false,
                                .Controls = {}};

// clang-format on
}  // namespace

// Both return references to namespace-scope constants, so the references stay valid for the whole
// run.
const ui::FormSpec& AboutWindowForm() noexcept { return kAbout; }
const ui::FormSpec& MessageWindowForm() noexcept { return kMessage; }

}  // namespace kavelin::settings
