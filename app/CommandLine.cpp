// The two questions the program answers without a display: --help and --version. Every other
// argument is left to the toolkit, as before.
#include <cstdio>
#include <cstring>

#include "app/MagnifierApp.h"
#include "res/ProductVersion.h"

namespace {

// ORBISK_NAME_VERSION has to expand to a string literal, since the compiler joins it to the
// literals around it.
constexpr const char* kUsage =
    "Usage: orbisk [--help | --version]\n"
    "\n"
    ORBISK_NAME_VERSION ", a screen magnifier for X11. Its window shows the screen around a\n"
    "focus point, enlarged 1 to 16 times, one screen pixel to a square of pixels.\n"
    "\n"
    "In the picture:\n"
    "  drag with the left button  move the focus point anywhere on the screen\n"
    "  + and - (also on the keypad), the mouse wheel (also with Ctrl)\n"
    "                             magnify one step more or less, as the scroll bar's arrows do\n"
    "  arrow keys                 move the focus point by one pixel (with Shift by 10)\n"
    "  F5                         capture again around the focus point\n"
    "  F10, Alt+letter            the menus; a right click opens the window menu\n"
    "\n"
    "Settings are kept in $XDG_CONFIG_HOME/Tamarholt/orbisk.ini\n"
    "(~/.config/Tamarholt/orbisk.ini when XDG_CONFIG_HOME is unset).\n"
    "\n"
    "More in the manual page, orbisk(1), and in README.md (with the Debian package in\n"
    "/usr/share/doc/orbisk).\n";

// Whole arguments are compared, at any position after argv[0], so "--help=x" does not match.
bool Asked(int argc, const char* const* argv, const char* option) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], option) == 0) return true;
    return false;
}

}  // namespace

// Help is tested first, so "--version --help" prints the usage. *status is written only when the
// result is true; on false it keeps the caller's value. It becomes 1 when the flush fails, as
// output to a full disk can.
bool CMagnifierApp::AnswerCommandLine(int argc, const char* const* argv, int* status) {
    if (Asked(argc, argv, "--help") || Asked(argc, argv, "-h")) {
        std::fputs(kUsage, stdout);
    } else if (Asked(argc, argv, "--version")) {
        // puts ends the line itself; the usage carries its own newline and so goes through fputs.
        std::puts(ORBISK_NAME_VERSION);
    } else {
        return false;
    }
    *status = std::fflush(stdout) == 0 ? 0 : 1;
    return true;
}
