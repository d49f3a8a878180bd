// Build tool: writes every image of an icon resource as a PNG in the layout of an icon theme,
// <dir>/<W>x<H>/apps/<name>.png, so that the installed icons are the program's own pixels.
// Usage: orbisk_icon_export <icon number> <name> <dir>
#include <QDir>
#include <QImage>
#include <QString>

#include <cstdio>
#include <cstdlib>

#include "platform/qt/IconCache.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <icon number> <name> <dir>\n", argv[0]);
        return 2;
    }
    const IconResource* icon = FindIconResource(static_cast<UINT>(std::strtoul(argv[1], nullptr, 10)));
    if (!icon) {
        std::fprintf(stderr, "%s: no icon %s\n", argv[0], argv[1]);
        return 1;
    }
    for (const QImage& image : iconcache::Images(*icon)) {
        QString folder = QString("%1/%2x%3/apps").arg(argv[3]).arg(image.width()).arg(image.height());
        QString file = folder + "/" + argv[2] + ".png";
        if (!QDir().mkpath(folder) || !image.save(file, "PNG")) {
            std::fprintf(stderr, "%s: cannot write %s\n", argv[0], qPrintable(file));
            return 1;
        }
    }
    return 0;
}
