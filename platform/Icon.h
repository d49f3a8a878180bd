// Icons and cursors loaded from the resources. They live as long as the program; the layer owns
// them and loading the same number twice gives the same handle.
#pragma once

#include "platform/Types.h"

struct IconObject;
using HICON = IconObject*;
struct CursorObject;
using HCURSOR = CursorObject*;

HICON LoadIconResource(UINT id);
HCURSOR LoadCursorResource(UINT id);
