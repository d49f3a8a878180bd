// The two widgets behind every dialog: the top-level window and its client area.
#pragma once

#include <QWidget>

struct WindowImpl;

class TopWidget : public QWidget {
public:
    explicit TopWidget(WindowImpl* impl);
    WindowImpl* Impl() const { return m_impl; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    WindowImpl* m_impl;
};

// The client area. Where the program paints it, it is a native X window that Qt never paints,
// so that the program's window surface can put images straight onto it.
class ClientArea : public QWidget {
public:
    ClientArea(WindowImpl* impl, QWidget* parent, bool programPaints);
    QPaintEngine* paintEngine() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    WindowImpl* m_impl;
    bool m_programPaints;
};

// The virtual-key code the program knows for a Qt key, 0 when the program has no name for it.
unsigned VirtualKeyFromQt(int key, bool keypad = false);
