// The numbers of the window messages the tests look for in the program's trace.
#pragma once

constexpr unsigned kWmSize = 0x0005;
constexpr unsigned kWmKeyDown = 0x0100;
constexpr unsigned kWmCommand = 0x0111;
constexpr unsigned kWmSysCommand = 0x0112;
constexpr unsigned kWmTimer = 0x0113;
constexpr unsigned kWmHScroll = 0x0114;
constexpr unsigned kWmInitMenu = 0x0116;
constexpr unsigned kWmMouseMove = 0x0200;
constexpr unsigned kWmCaptureChanged = 0x0215;
