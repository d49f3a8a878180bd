// The program's main icon.
#pragma once

#include "platform/Resource.h"

extern const IconResource kMainIcon;  // number 128: 32x32, 24, 22 and 16 drawn; 48 to 256 as PNG
