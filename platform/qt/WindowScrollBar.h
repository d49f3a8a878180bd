// The window's horizontal scroll bar. It never moves by itself: every way of using it (arrows,
// trough, thumb, wheel, its context menu) is reported to the window as a scroll code, and only
// the program sets the thumb.
#pragma once

#include <QScrollBar>

#include "platform/Types.h"

struct WindowImpl;

class WindowScrollBar : public QScrollBar {
    Q_OBJECT  // a class name of its own, so that assistive technology's changes are reported too

public:
    WindowScrollBar(WindowImpl* impl, QWidget* parent);
    // A position asked for from outside the bar (assistive technology), as a thumb let go there.
    void RequestPosition(int pos) { Report(SB_THUMBPOSITION, pos); }

protected:
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void OnAction(int action);
    void OnReleased();
    // Sends the code with the position, puts the thumb where the program left it, then ends the
    // scroll unless the thumb is still being dragged.
    void Report(UINT code, int pos);

    WindowImpl* m_impl;
    bool m_reporting = false;  // the thumb is being put back: not a user's action
    int m_wheelRest = 0;       // eighths of a degree not yet a whole notch
};
