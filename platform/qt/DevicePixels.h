// Qt lays widgets out in its scaled pixels when the user asks for a scale (QT_SCALE_FACTOR,
// QT_SCREEN_SCALE_FACTORS, Xft.dpi); the program's picture, the screen it copies and the
// pointer are in the X server's pixels. These convert at that boundary. Private to platform/.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace devicepx {

// The widget's scaled pixels to one of the server's pixels; 1 with no scale.
double Ratio(const QWidget* widget);
// A widget's size as its native window has it on the server.
QSize Size(const QWidget* widget, QSize logical);
// A point in the widget's own coordinates, in the server's pixels from the widget's corner.
QPoint Local(const QWidget* widget, QPointF logical);
// A rectangle in Qt's global coordinates on the widget's screen, on the server's root: grown
// to whole pixels, so that it covers every pixel the widget covers.
QRect Global(const QWidget* widget, QRect logical);
// The way back for a position and a size the program gives in the server's pixels.
QPoint FromGlobal(const QWidget* widget, QPoint device);
QSize FromSize(const QWidget* widget, QSize device);

}  // namespace devicepx
