// The seven user settings, in the order the Preferences dialog hands them back as one block.
#pragma once

constexpr int kMinMagnify = 1;
constexpr int kMaxMagnify = 16;

struct MagnifierSettings {
    int m_bCrosshair = 1;
    int m_nMagnify = 1;
    int m_bCenterZoom = 1;
    int m_bNoMouse = 0;
    int m_bGrid = 0;
    int m_bAutoUpdate = 0;
    int m_bOnTop = 1;
    friend bool operator==(const MagnifierSettings&, const MagnifierSettings&) = default;
};
