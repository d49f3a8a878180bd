// Dialog templates 100, 102 and 130, in dialog units, controls in tab and drawing order.
#include "res/Dialogs.h"

#include "res/ProductVersion.h"
#include "res/resource.h"

namespace {

// Dialog units are fractions of the font's average character size, so another face or point size
// here rescales the layout of all three templates.
constexpr const char* kFont = "MS Sans Serif";

// Both buttons lack WS_VISIBLE and are disabled as well: they are part of the template but start
// out neither shown nor usable.
constexpr DialogItem kMagnifierItems[] = {
    {ControlKind::PushButton, IDOK, "", 13, 12, 50, 14, WS_DISABLED | WS_TABSTOP},
    {ControlKind::PushButton, IDCANCEL, "", 13, 31, 50, 14, WS_DISABLED | WS_TABSTOP},
};

// From index 1 on, the text at index i names the factor i + 1: index 3 reads x4. An entry put in
// between would break that step.
constexpr const char* kMagnifyEntries[] = {"Normal", "x2", "x3", "x4", "x5", "x6", "x7", "x8"};

// Each group box comes before the controls it surrounds and has the id -1, so neither can be told
// apart by id. The list's height of 62 runs past its box, which ends at 6 + 37 = 43: in a Win32
// template that height includes the opened list.
constexpr DialogItem kPreferencesItems[] = {
    {ControlKind::GroupBox, -1, "Magnification", 6, 6, 63, 37, WS_VISIBLE},
    {ControlKind::DropDownList, IDC_MAGNIFY, "", 16, 20, 45, 62, WS_VISIBLE | WS_TABSTOP | WS_VSCROLL, kMagnifyEntries},
    {ControlKind::GroupBox, -1, "Settings", 6, 46, 139, 87, WS_VISIBLE},
    {ControlKind::CheckBox, IDC_CROSSHAIR, "Use Crosshair", 18, 57, 59, 10, WS_VISIBLE | WS_TABSTOP},
    {ControlKind::CheckBox, IDC_CENTERZOOM, "Center Zoomed Image", 18, 70, 86, 10, WS_VISIBLE | WS_TABSTOP},
    {ControlKind::CheckBox, IDC_NOMOUSE, "Turn off Mouse when Tracking", 18, 82, 113, 10, WS_VISIBLE | WS_TABSTOP},
    {ControlKind::CheckBox, IDC_GRID, "Grid on Zoomed Image", 18, 94, 88, 10, WS_VISIBLE | WS_TABSTOP},
    {ControlKind::CheckBox, IDC_AUTOUPDATE, "Auto Update", 18, 105, 56, 10, WS_VISIBLE | WS_TABSTOP},
    {ControlKind::CheckBox, IDC_ONTOP, "Always on Top", 18, 116, 63, 10, WS_VISIBLE | WS_TABSTOP},
    {ControlKind::PushButton, IDOK, "OK", 88, 9, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
    {ControlKind::PushButton, IDCANCEL, "Cancel", 88, 26, 50, 14, WS_VISIBLE | WS_TABSTOP},
};

// The product name and version are joined to the text by the compiler, so both macros must be
// string literals. SS_NOPREFIX shows an ampersand in them as it is, and SS_NOTIFY lets the link's
// static text report clicks. The frame spans 34 to 196 across and 3 to 85 down, around the text
// lines but not the icon or OK.
constexpr DialogItem kAboutItems[] = {
    {ControlKind::IconStatic, -1, "128", 5, 8, 20, 20, WS_VISIBLE},
    {ControlKind::Static, -1, ORBISK_PRODUCT_NAME " Version " ORBISK_VERSION, 40, 10, 119, 8, WS_VISIBLE | SS_NOPREFIX},
    {ControlKind::Static, -1, "Copyright (C) 2026 Tamarholt", 40, 25, 148, 8, WS_VISIBLE},
    {ControlKind::PushButton, IDOK, "OK", 87, 102, 42, 16, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
    {ControlKind::Static, -1, "Provided as is, without warranty.", 40, 40, 149, 8, WS_VISIBLE},
    {ControlKind::Static, -1, "Contact: orbisk@example.com", 40, 55, 147, 8, WS_VISIBLE},
    {ControlKind::Static, IDC_LINK, "https://www.example.com/orbisk", 40, 70, 150, 8, WS_VISIBLE | WS_TABSTOP | SS_NOTIFY},
    {ControlKind::EtchedFrame, -1, "", 34, 3, 162, 82, WS_VISIBLE},
};

}  // namespace

// Only the first template can be resized and carries a menu; the other two have fixed dialog
// frames and leave out WS_VISIBLE.
const DialogTemplate kDialogTemplates[3] = {
    {IDD_MAGNIFIER_DIALOG, "Orbisk v1.0", 0, 0, 137, 114,
     WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_HSCROLL,
     WS_EX_APPWINDOW | WS_EX_CLIENTEDGE, IDR_MAGNIFIER_MENU, kFont, 8, kMagnifierItems},
    {IDD_PREFERENCES, "Orbisk Preferences", 0, 0, 152, 141, WS_POPUP | DS_MODALFRAME | WS_CAPTION | WS_SYSMENU,
     WS_EX_TOOLWINDOW, 0, kFont, 8, kPreferencesItems},
    {IDD_ABOUTBOX, "About Orbisk", 0, 0, 217, 129, WS_POPUP | DS_MODALFRAME | WS_CAPTION | WS_SYSMENU, 0, 0, kFont, 8,
     kAboutItems},
};
