// Numbers of the program's resources, commands and controls.
#pragma once

constexpr unsigned IDD_ABOUTBOX = 100;
constexpr unsigned IDS_ABOUTBOX = 101;
constexpr unsigned IDD_MAGNIFIER_DIALOG = 102;
// The icon's number, also written out in kMainIcon and, as text, in the About box template.
constexpr unsigned IDR_MAINFRAME = 128;
constexpr unsigned IDR_MAGNIFIER_MENU = 129;
constexpr unsigned IDD_PREFERENCES = 130;
constexpr unsigned IDC_LINK_HAND = 137;

constexpr int IDC_MAGNIFY = 1001;
constexpr int IDC_CROSSHAIR = 1002;
constexpr int IDC_CENTERZOOM = 1003;
constexpr int IDC_NOMOUSE = 1004;
constexpr int IDC_GRID = 1005;
constexpr int IDC_LINK = 1005;  // another dialog's control: the equal number is no clash
constexpr int IDC_AUTOUPDATE = 1006;
constexpr int IDC_ONTOP = 1007;

constexpr unsigned ID_FILE_EXIT = 32771;
constexpr unsigned ID_EDIT_PREFERENCES = 32772;
// AboutBoxTest expects this command as the literal 32773.
constexpr unsigned ID_HELP_ABOUT = 32773;
constexpr unsigned ID_VIEW_REFRESH = 32774;
constexpr unsigned ID_EDIT_COPY_TO_CLIPBOARD = 32775;
constexpr unsigned ID_VIEW_AUTO_UPDATE = 32777;
constexpr unsigned ID_VIEW_ALWAYS_ON_TOP = 32778;

// Used in the system menu, where Win32 keeps the low four bits of a command for itself and numbers
// from 0xF000 for its own commands; 0x0010 avoids both.
constexpr unsigned IDM_ABOUTBOX = 0x0010;
constexpr unsigned ID_MAGNIFIER_TIMER = 4;
