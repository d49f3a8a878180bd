// Font objects hold a LOGFONT only; the Qt font is made from it when text is drawn.
#include "platform/qt/Fonts.h"

#include <QFontInfo>
#include <QGuiApplication>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "platform/seam/GdiObjects.h"

namespace {

constexpr BYTE kNonAntialiasedQuality = 3;

LOGFONT ToLogFont(const QFont& font) {
    QFontInfo info(font);
    LOGFONT lf;
    lf.lfHeight = -info.pixelSize();
    lf.lfWeight = info.weight();
    lf.lfItalic = info.italic();
    lf.lfUnderline = font.underline();
    lf.lfStrikeOut = font.strikeOut();
    // The face actually used, so that a copy of the description gives the same face again.
    QByteArray face = info.family().toLatin1();
    std::strncpy(lf.lfFaceName, face.constData(), LF_FACESIZE - 1);
    return lf;
}

GdiObject* NewFont(const LOGFONT& lf, bool stock) {
    auto object = std::make_unique<GdiObject>();
    object->stock = stock;
    object->font = std::make_unique<LOGFONT>(lf);
    object->font->lfFaceName[LF_FACESIZE - 1] = '\0';
    return object.release();
}

}  // namespace

namespace fonts {

HFONT StockFor(const QFont& font) {
    static std::map<std::string, std::unique_ptr<GdiObject>> cache;
    std::unique_ptr<GdiObject>& object = cache[font.key().toStdString()];
    if (!object) object.reset(NewFont(ToLogFont(font), true));
    return object.get();
}

HFONT System() {
    // An empty description: the application's font, whatever it is when text is drawn.
    static const std::unique_ptr<GdiObject> system(NewFont(LOGFONT{}, true));
    return system.get();
}

QFont ToQFont(HFONT object) {
    QFont font = QGuiApplication::font();
    if (!object || !object->font || object == System()) return font;
    const LOGFONT& lf = *object->font;
    if (lf.lfFaceName[0]) font.setFamily(QString::fromLatin1(lf.lfFaceName));
    // A positive height counts the cell with its leading; taken as the character height too.
    if (lf.lfHeight != 0) font.setPixelSize(std::abs(lf.lfHeight));
    font.setWeight(static_cast<QFont::Weight>(std::clamp(lf.lfWeight > 0 ? lf.lfWeight : 400, 100, 900)));
    font.setItalic(lf.lfItalic);
    font.setUnderline(lf.lfUnderline);
    font.setStrikeOut(lf.lfStrikeOut);
    if (lf.lfQuality == kNonAntialiasedQuality) font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

}  // namespace fonts

namespace textdc {

HGDIOBJ SelectFont(HDC dc, GdiObject* font) {
    GdiObject* previous = dc->font ? dc->font : fonts::System();
    if (dc->font) --dc->font->fontUsers;
    dc->font = font == fonts::System() ? nullptr : font;
    if (dc->font) ++dc->font->fontUsers;
    return previous;
}

}  // namespace textdc

HFONT CreateFontIndirect(const LOGFONT* logfont) { return logfont ? NewFont(*logfont, false) : nullptr; }

int GetObject(HGDIOBJ object, int size, void* out) {
    if (!object || !object->font || !out || size <= 0) return 0;
    int n = std::min<int>(size, sizeof(LOGFONT));
    std::memcpy(out, object->font.get(), static_cast<std::size_t>(n));
    return n;
}
