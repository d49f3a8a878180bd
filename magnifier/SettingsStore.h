// Reads and writes MagnifierSettings through the application's profile, section "Settings".
#pragma once

#include "settings/MagnifierSettings.h"

class CWinApp;

// Missing values take their defaults; the factor is held to 1..16 and every flag to 0 or 1, so
// that no zoom divides by zero and every switch can be turned off again.
MagnifierSettings ReadSettings(CWinApp& app);
void WriteSettings(CWinApp& app, const MagnifierSettings& settings);
