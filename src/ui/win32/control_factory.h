#pragma once
// The child windows a form is made of: one window of a standard or common
// control class for each row of its table, styled as its kind asks.
#include <windows.h>

#include "ui/form_table.h"

namespace kavelin::ui::win32 {

// Makes the control of a row as a child of form at a place in pixels, shown
// unless the row is hidden, with the command id given; nullptr on failure. A
// drop-down list is given the height it needs to open.
[[nodiscard]] HWND CreateControlWindow(const ControlSpec& item, const RECT& pixels, HWND form, int id) noexcept;

// What a common control needs once it exists: a list view's extended style
// and columns, a tab strip's tabs, a status bar's single panel. Nothing for
// other kinds.
void SetUpCommonControl(HWND control, const ControlSpec& item, int dpi);

// Adds a control's tip to the form's tool-tip window, made at the first tip.
// False when the tool-tip window cannot be made.
bool AddToolTip(HWND& toolTips, HWND form, HWND control, const char* text);

}  // namespace kavelin::ui::win32
