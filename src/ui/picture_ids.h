#pragma once
// Resource numbers of Kavelin's built-in pictures. Plain macros: the resource
// script reads them too. The program icon has the lowest number, so that the
// shell shows it for Kavelin.exe.
#define KAVELIN_ICON_SHIELD 1
#define KAVELIN_ICON_TRAY_ON 2
#define KAVELIN_ICON_TRAY_OFF 3
#define KAVELIN_ICON_TRAY_BLINK 4
#define KAVELIN_ICON_START 5
#define KAVELIN_ICON_STOP 6
#define KAVELIN_ICON_INFO_ALLOW 7
#define KAVELIN_ICON_INFO_BLOCK 8
