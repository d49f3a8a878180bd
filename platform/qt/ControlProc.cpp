/*
 * Gives a bound control's built-in response to a message: font and cursor queries are answered
 * here, paint and mouse messages are passed on to a NotifyStatic, and the rest return 0.
 */
#include "platform/qt/ControlProc.h"

#include "platform/Icon.h"
#include "platform/qt/Fonts.h"
#include "platform/qt/NotifyStatic.h"
#include "platform/qt/WindowImpl.h"

namespace controlproc {

LRESULT Default(WindowImpl* control, UINT message, WPARAM, LPARAM) {
    QWidget* widget = control ? control->control.data() : nullptr;
    if (!widget) return 0;
    switch (message) {
        case WM_GETFONT:
            // Every control has the dialog's font.
            return reinterpret_cast<LRESULT>(fonts::StockFor(widget->font()));
        case WM_SETCURSOR:
            // The class cursor of every control the layer makes.
            SetCursor(LoadCursor(nullptr, IDC_ARROW));
            return FALSE;
        case WM_PAINT:
        case WM_MOUSEMOVE:
        case WM_LBUTTONDOWN:
            // Other kinds of widget fail the cast, and the message then has no effect here.
            if (auto* label = dynamic_cast<NotifyStatic*>(widget)) label->RequestDefault();
            return 0;
        default:
            return 0;
    }
}

}  // namespace controlproc
