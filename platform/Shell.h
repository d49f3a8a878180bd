// Opening a document or address the way the desktop opens it.
#pragma once

#include "platform/Types.h"

struct WindowImpl;

constexpr int SW_SHOWNORMAL = 1;

// Hands `file` to the desktop's opener (xdg-open, found on the PATH) as its one argument, in
// an argument vector: no shell ever sees the text. Only the verb "open" (or none) without
// parameters is known. FALSE when nothing was started: no text, another verb, no opener.
BOOL ShellExecute(WindowImpl* owner, const char* verb, const char* file, const char* parameters,
                  const char* directory, int show);
