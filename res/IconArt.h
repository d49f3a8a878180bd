// The program's main icon.
#pragma once

#include "platform/Resource.h"

extern const IconResource kMainIcon;  // number 128: 32x32, then 16x16
