/*
 * Converts between Qt's logical coordinates and device pixels, using the widget's pixel ratio, or
 * the application's when there is no widget. Global positions are scaled about the screen's
 * origin, while local positions and sizes are simply multiplied or divided.
 */
#include "platform/qt/DevicePixels.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <cmath>

namespace devicepx {
namespace {

// Qt keeps each screen's top-left corner in the server's pixels and scales from there.
QPoint ScreenOrigin(const QWidget* widget) {
    QScreen* screen = widget ? widget->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->geometry().topLeft() : QPoint();
}

}  // namespace

double Ratio(const QWidget* widget) {
    return widget ? widget->devicePixelRatioF() : qApp->devicePixelRatio();
}

// Qt scales a native window's size as QSize * qreal does: each side rounded.
QSize Size(const QWidget* widget, QSize logical) { return logical * Ratio(widget); }

QPoint Local(const QWidget* widget, QPointF logical) {
    double r = Ratio(widget);
    // Halves round upward on both sides of zero: at ratio 1.5, x = 1 gives 2 and x = -1 gives -1.
    return QPoint(static_cast<int>(std::floor(logical.x() * r + 0.5)), static_cast<int>(std::floor(logical.y() * r + 0.5)));
}

// Rounds outward so that partly covered pixels are included: at ratio 1.5 and origin 0, left 1 and
// width 1 span 1.5 to 3, giving left 1 and width 2.
QRect Global(const QWidget* widget, QRect logical) {
    double r = Ratio(widget);
    QPoint o = ScreenOrigin(widget);
    auto scaleDown = [&](int v, int origin) { return origin + static_cast<int>(std::floor((v - origin) * r)); };
    auto scaleUp = [&](int v, int origin) { return origin + static_cast<int>(std::ceil((v - origin) * r)); };
    int left = scaleDown(logical.left(), o.x()), top = scaleDown(logical.top(), o.y());
    int right = scaleUp(logical.left() + logical.width(), o.x());
    int bottom = scaleUp(logical.top() + logical.height(), o.y());
    return QRect(left, top, right - left, bottom - top);
}

QPoint FromGlobal(const QWidget* widget, QPoint device) {
    double r = Ratio(widget);
    QPoint o = ScreenOrigin(widget);
    // With the origin at 1920 and ratio 1.5, device x 2070 is 150 pixels in, so logical 2020.
    return o + QPoint(static_cast<int>(std::lround((device.x() - o.x()) / r)),
                      static_cast<int>(std::lround((device.y() - o.y()) / r)));
}

QSize FromSize(const QWidget* widget, QSize device) {
    double r = Ratio(widget);
    return QSize(static_cast<int>(std::lround(device.width() / r)), static_cast<int>(std::lround(device.height() / r)));
}

}  // namespace devicepx
