/*
 * Each setting is stored as one integer under its own key, with a default for reading, and is
 * normalised before the struct is returned. Writing stores the fields as they stand, so a key's
 * spelling must agree in both functions or a saved value is not found again.
 */
#include "magnifier/SettingsStore.h"

#include <algorithm>

#include "platform/WinApp.h"

namespace {

constexpr const char* kSection = "Settings";

int ReadFlag(CWinApp& app, const char* key, int defaultValue) {
    // Any nonzero value counts as on: a stored 7 or -1 comes back as 1.
    return app.GetProfileInt(kSection, key, defaultValue) != 0 ? 1 : 0;
}

}  // namespace

MagnifierSettings ReadSettings(CWinApp& app) {
    MagnifierSettings s;
    s.m_bCrosshair = ReadFlag(app, "Crosshair", 1);
    s.m_bCenterZoom = ReadFlag(app, "CenterZoom", 1);
    s.m_nMagnify = app.GetProfileInt(kSection, "Magnify", 1);
    s.m_bGrid = ReadFlag(app, "Grid", 0);
    s.m_bAutoUpdate = ReadFlag(app, "AutoUpdate", 0);
    s.m_bOnTop = ReadFlag(app, "OnTop", 1);
    // A stored 0 becomes 1 and a stored 40 becomes 16.
    s.m_nMagnify = std::clamp(s.m_nMagnify, kMinMagnify, kMaxMagnify);
    s.m_bNoMouse = ReadFlag(app, "NoMouse", 0);
    return s;
}

void WriteSettings(CWinApp& app, const MagnifierSettings& s) {
    app.WriteProfileInt(kSection, "Crosshair", s.m_bCrosshair);
    app.WriteProfileInt(kSection, "CenterZoom", s.m_bCenterZoom);
    app.WriteProfileInt(kSection, "Magnify", s.m_nMagnify);
    app.WriteProfileInt(kSection, "NoMouse", s.m_bNoMouse);
    app.WriteProfileInt(kSection, "Grid", s.m_bGrid);
    app.WriteProfileInt(kSection, "AutoUpdate", s.m_bAutoUpdate);
    app.WriteProfileInt(kSection, "OnTop", s.m_bOnTop);
}
