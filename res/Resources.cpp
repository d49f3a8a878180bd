// Menu 129, string 101 and the registration of every resource with the layer.
#include "platform/Resource.h"
#include "res/CursorArt.h"
#include "res/Dialogs.h"
#include "res/IconArt.h"
#include "res/resource.h"

namespace {

constexpr MenuItemResource kFileMenu[] = {{"E&xit", ID_FILE_EXIT}};
// The entry with a null text and number 0 is a separator.
constexpr MenuItemResource kEditMenu[] = {
    {"&Copy to Clipboard", ID_EDIT_COPY_TO_CLIPBOARD}, {nullptr, 0}, {"&Preferences", ID_EDIT_PREFERENCES}};
// The text after the tab only shows the shortcut; it does not make F5 work.
constexpr MenuItemResource kViewMenu[] = {{"&Auto Update", ID_VIEW_AUTO_UPDATE},
                                          {"Always on &Top", ID_VIEW_ALWAYS_ON_TOP},
                                          {nullptr, 0},
                                          {"&Refresh\tF5", ID_VIEW_REFRESH}};
constexpr MenuItemResource kHelpMenu[] = {{"&About...", ID_HELP_ABOUT}};
// The last pop-up, Help, stands at the right end of the bar.
constexpr MenuItemResource kMenuBar[] = {
    {"&File", 0, kFileMenu}, {"&Edit", 0, kEditMenu}, {"&View", 0, kViewMenu}, {"&Help", 0, kHelpMenu}};

const MenuResource kMenus[] = {{IDR_MAGNIFIER_MENU, kMenuBar}};
const StringResource kStrings[] = {{IDS_ABOUTBOX, "&About Orbisk..."}};
// Copied during start-up, when C++ sets no order between source files, so kMainIcon needs a
// constant initialiser.
const IconResource kIcons[] = {kMainIcon};
const CursorResource kCursors[] = {kLinkHandCursor};

// The variable exists only so that its initialiser registers the resources at start-up. It must
// stay below the arrays it passes on, as a file's variables are initialised from top to bottom.
const bool kRegistered = [] {
    RegisterResources(ResourceSet{kDialogTemplates, kMenus, kIcons, kCursors, kStrings});
    return true;
}();

}  // namespace
