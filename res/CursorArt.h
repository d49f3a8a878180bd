// The program's own cursors.
#pragma once

#include "platform/Resource.h"

extern const CursorResource kLinkHandCursor;  // number 137: hot spot on the fingertip
