// Icons and cursors loaded from the resources. They live as long as the program; the layer owns
// them and loading the same number twice gives the same handle.
#pragma once

#include <cstddef>

#include "platform/Types.h"

struct IconObject;
using HICON = IconObject*;
struct CursorObject;
using HCURSOR = CursorObject*;

HICON LoadIconResource(UINT id);
HCURSOR LoadCursorResource(UINT id);

constexpr UINT IDC_ARROW = 32512;
// System cursors; only the standard arrow is known.
HCURSOR LoadCursor(std::nullptr_t, UINT id);
// Makes the cursor current where the pointer is, or over the whole screen while the mouse is
// captured; none hides the pointer. Returns the previous one.
HCURSOR SetCursor(HCURSOR cursor);
