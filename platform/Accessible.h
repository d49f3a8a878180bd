// What assistive technology is told of a window beyond what its kind says: annotations on
// the window's accessible objects, as the program's accessibility interface names them.
#pragma once

#include "platform/Wnd.h"

// The objects of a window that take an annotation.
constexpr int OBJID_CLIENT = -4;   // the client area, or a control's whole self
constexpr int OBJID_HSCROLL = -6;  // the window's horizontal scroll bar

constexpr DWORD ROLE_SYSTEM_LINK = 0x1E;
constexpr DWORD ROLE_SYSTEM_GRAPHIC = 0x28;

// Each returns FALSE when the window has no such object. A name or description that is
// already the object's changes nothing, so a caller may set one after every paint.
BOOL SetAccessibleName(HWND window, int object, const char* name);
BOOL SetAccessibleDescription(HWND window, int object, const char* description);
// A link's default action is the left button's press, delivered as a click would be; the
// link is announced with the link role.
BOOL SetAccessibleRole(HWND window, int object, DWORD role);
