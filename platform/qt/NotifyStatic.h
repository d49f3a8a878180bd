// A static text control with the notify style: it takes the mouse, and once a program object
// is bound to it (DDX_Control) its paints and mouse input go to that object's message map,
// with the label's own behaviour as the default handling.
#pragma once

#include <QImage>
#include <QLabel>

#include "platform/Types.h"

class CWnd;
struct WindowImpl;

class NotifyStatic : public QLabel {
    Q_OBJECT  // a class name of its own, so that assistive technology tells it from a plain label

public:
    NotifyStatic(const QString& text, WindowImpl* dialog, QWidget* parent);

    // The pixels the program's surfaces draw on; the widget shows them when it paints.
    QImage& Surface() { return m_surface; }
    // Shows the surface now, for drawing done outside a paint; the program sees no WM_PAINT.
    void Flush();
    // The message being dispatched gets the label's own handling once the program returns.
    void RequestDefault() { m_default = true; }
    // A left press at its centre, as a click gives it: for a key and for assistive technology.
    void Activate();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    CWnd* Bound() const;
    // Sends the message; true when the program asked for the default handling.
    bool Dispatch(CWnd* wnd, UINT message, WPARAM wParam, LPARAM lParam);
    // WM_SETCURSOR, then the mouse message itself, as the window system sends them; true when
    // the label's own handling should follow.
    bool MouseMessage(QMouseEvent* event, UINT message);
    // The focus cue over whatever the program drew, which knows nothing of the focus.
    void PaintFocus();

    WindowImpl* m_dialog;
    QImage m_surface;
    bool m_inPaint = false;
    bool m_flushing = false;
    bool m_default = false;
};
