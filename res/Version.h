// The program's version record. Nothing reads it at run time; it documents the release.
#pragma once

#include "res/ProductVersion.h"

struct VersionInfo {
    unsigned fileVersion[4];
    unsigned productVersion[4];
    const char* fileDescription;
    const char* fileVersionText;
    const char* internalName;
    const char* originalFilename;
    const char* productName;
    const char* productVersionText;
    const char* companyName;
    const char* legalCopyright;
};

inline constexpr VersionInfo kVersionInfo{
    {1, 0, 0, 1}, {1, 0, 0, 1}, "Orbisk Utility", ORBISK_VERSION, "Orbisk", "Orbisk.EXE", "Orbisk Application",
    ORBISK_VERSION,
    "Tamarholt", "Copyright (C) 2026 Tamarholt"};
