// The clipboard, in the program's terms: open it for a window, empty it, put a bitmap on it,
// close it. Other programs can paste once it is closed, for as long as this program runs.
#pragma once

#include "platform/Gdi.h"
#include "platform/Types.h"

class CWnd;
using HANDLE = void*;

constexpr UINT CF_BITMAP = 2;

// Fails while the clipboard is open already.
BOOL OpenClipboard(CWnd* owner);
// Drops what the clipboard holds, for other programs once it is closed; this program then owns it.
BOOL EmptyClipboard();
// CF_BITMAP only. A bitmap handed over is the clipboard's from then on, also when the call
// fails: the caller forgets it and never deletes it. Returns nullptr on failure, otherwise the
// handle, which is not to be used again.
HANDLE SetClipboardData(UINT format, HANDLE data);
// Publishes what was set since the clipboard was emptied.
BOOL CloseClipboard();
