// The window's own system menu. X window managers keep their title-bar menu to themselves, so
// the layer gives each window with the system-menu style a menu of its own, opened by Alt+Space
// and by a right click in the client area. Its items arrive as WM_SYSCOMMAND. Private to
// platform/.
#pragma once

#include <QPoint>

#include "platform/Types.h"

class CWnd;
struct WindowImpl;

namespace systemmenu {

// The standard commands the window's frame allows: restore, move, size, minimise, maximise, close.
void Create(WindowImpl* w);
// Back to the standard commands, dropping what the program appended.
void Reset(WindowImpl* w);
// Opens the menu at a screen position; the keyboard opens it at the window's top-left corner.
void Open(WindowImpl* w, const QPoint& globalPos);
void OpenFromKeyboard(WindowImpl* w);
// What any window does with a system command.
LRESULT DefaultCommand(CWnd* wnd, WindowImpl* w, WPARAM command);

}  // namespace systemmenu
