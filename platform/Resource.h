// The program's resources as plain data, found by number. The tables live in res/ and
// register themselves at start-up; the layer reads them and never needs to know their origin.
#pragma once

#include <cstdint>
#include <span>

#include "platform/Types.h"

// A picture drawn as text: one string per row, one character per pixel. Each character is
// looked up in the palette; a character the palette does not name is transparent.
struct PaletteEntry {
    char key;
    std::uint32_t rgb;  // 0x00RRGGBB
};

struct PixelArt {
    int width;
    int height;
    std::span<const char* const> rows;
    std::span<const PaletteEntry> palette;
};

// An image kept in its file format (PNG), for sizes too large to draw as text.
struct EncodedImage {
    int width;
    int height;
    std::span<const unsigned char> bytes;
};

// Icons hold their images largest first, drawn ones and then any larger encoded ones; cursors
// are monochrome with a hot spot.
struct IconResource {
    UINT id;
    std::span<const PixelArt> images;
    std::span<const EncodedImage> encoded = {};
};

struct CursorResource {
    UINT id;
    PixelArt image;
    int hotX;
    int hotY;
};

// Control kinds a dialog template can hold.
enum class ControlKind { PushButton, CheckBox, GroupBox, DropDownList, Static, IconStatic, EtchedFrame };

struct DialogItem {
    ControlKind kind;
    int id;             // -1 for controls the program never addresses
    const char* text;   // for an icon static: the icon's number in decimal
    int x, y, cx, cy;   // dialog units
    DWORD style;        // WS_*, BS_DEFPUSHBUTTON, SS_* bits
    std::span<const char* const> initialEntries = {};
};

struct DialogTemplate {
    UINT id;
    const char* caption;
    int x, y, cx, cy;  // dialog units
    DWORD style;
    DWORD exStyle;
    UINT menuId;  // 0: no menu
    const char* fontFace;
    int pointSize;
    std::span<const DialogItem> items;
};

struct MenuItemResource {
    const char* text;   // nullptr: separator
    UINT id;            // 0 for a pop-up
    std::span<const MenuItemResource> popup = {};
};

struct MenuResource {
    UINT id;
    std::span<const MenuItemResource> bar;
};

struct StringResource {
    UINT id;
    const char* text;
};

struct ResourceSet {
    std::span<const DialogTemplate> dialogs;
    std::span<const MenuResource> menus;
    std::span<const IconResource> icons;
    std::span<const CursorResource> cursors;
    std::span<const StringResource> strings;
};

// Called once by res/ during static initialisation.
void RegisterResources(const ResourceSet& set);

const DialogTemplate* FindDialogTemplate(UINT id);
const MenuResource* FindMenuResource(UINT id);
const IconResource* FindIconResource(UINT id);
const CursorResource* FindCursorResource(UINT id);
const char* FindStringResource(UINT id);  // nullptr when missing
