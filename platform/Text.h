// Fonts, colours and text on drawing surfaces, in the program's terms. Text is drawn on the
// surface of a control the program paints itself (GetDC of a bound control).
#pragma once

#include "platform/Gdi.h"
#include "platform/Types.h"

constexpr int LF_FACESIZE = 32;

// Enough of a font's description to make it again.
struct LOGFONT {
    int lfHeight = 0;  // negative: the character height in pixels
    int lfWidth = 0;
    int lfEscapement = 0;
    int lfOrientation = 0;
    int lfWeight = 400;  // 400 normal, 700 bold
    BYTE lfItalic = 0;
    BYTE lfUnderline = 0;
    BYTE lfStrikeOut = 0;
    BYTE lfCharSet = 0;
    BYTE lfOutPrecision = 0;
    BYTE lfClipPrecision = 0;
    BYTE lfQuality = 0;
    BYTE lfPitchAndFamily = 0;
    char lfFaceName[LF_FACESIZE] = {};
};

// The caller deletes the font with DeleteObject once no surface holds it.
HFONT CreateFontIndirect(const LOGFONT* logfont);
// Copies a font's description into `out` (size bytes, at least a LOGFONT); returns the bytes
// copied, 0 for anything that is not a font.
int GetObject(HGDIOBJ object, int size, void* out);

// Colours of the desktop's palette; COLOR_BTNFACE is the background of every dialog.
constexpr int COLOR_WINDOW = 5;
constexpr int COLOR_WINDOWTEXT = 8;
constexpr int COLOR_BTNTEXT = 18;
COLORREF GetSysColor(int index);

// Each returns the previous colour. The background fills behind the text that is drawn.
COLORREF SetTextColor(HDC dc, COLORREF color);
COLORREF SetBkColor(HDC dc, COLORREF color);
BOOL FillSolidRect(HDC dc, const CRect* rect, COLORREF color);

constexpr UINT DT_CENTER = 0x0001;
constexpr UINT DT_RIGHT = 0x0002;
constexpr UINT DT_VCENTER = 0x0004;
constexpr UINT DT_BOTTOM = 0x0008;
constexpr UINT DT_SINGLELINE = 0x0020;
constexpr UINT DT_NOCLIP = 0x0100;
constexpr UINT DT_NOPREFIX = 0x0800;

// Draws `count` characters (-1: up to the terminator) into the rectangle, clipped to it, in
// the selected font. Without DT_NOPREFIX "&x" underlines x and "&&" shows "&". Returns the
// height of the text drawn, 0 when nothing could be drawn.
int DrawText(HDC dc, const char* text, int count, CRect* rect, UINT format);
