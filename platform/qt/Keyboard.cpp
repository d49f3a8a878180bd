#include <QGuiApplication>

#include "platform/Keyboard.h"

short GetKeyState(int virtualKey) {
    // The modifiers of the event being delivered, not the keyboard's state by now.
    Qt::KeyboardModifiers held = QGuiApplication::keyboardModifiers();
    bool down = (virtualKey == static_cast<int>(VK_SHIFT) && (held & Qt::ShiftModifier)) ||
                (virtualKey == static_cast<int>(VK_CONTROL) && (held & Qt::ControlModifier));
    return down ? static_cast<short>(0x8000) : 0;
}
