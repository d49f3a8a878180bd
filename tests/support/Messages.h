// The window messages the tests look for in the program's trace, by the program's own numbers.
#pragma once

#include "platform/Types.h"

constexpr unsigned kWmSize = WM_SIZE;
constexpr unsigned kWmKeyDown = WM_KEYDOWN;
constexpr unsigned kWmCommand = WM_COMMAND;
constexpr unsigned kWmSysCommand = WM_SYSCOMMAND;
constexpr unsigned kWmTimer = WM_TIMER;
constexpr unsigned kWmHScroll = WM_HSCROLL;
constexpr unsigned kWmInitMenu = WM_INITMENU;
constexpr unsigned kWmCaptureChanged = WM_CAPTURECHANGED;
