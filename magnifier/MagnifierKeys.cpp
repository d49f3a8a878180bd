// The keys of the magnifier window and the wheel over its picture.
#include <algorithm>

#include "magnifier/MagnifierDlg.h"
#include "platform/Gdi.h"
#include "platform/Keyboard.h"

namespace {

constexpr int kShiftStep = 10;

}  // namespace

void CMagnifierDlg::OnKeyDown(UINT key, UINT, UINT) {
    int step = GetKeyState(VK_SHIFT) < 0 ? kShiftStep : 1;
    switch (key) {
        case VK_F5: Refresh(); break;
        case VK_ADD:
        case VK_OEM_PLUS: StepMagnify(SB_LINERIGHT); break;
        case VK_SUBTRACT:
        case VK_OEM_MINUS: StepMagnify(SB_LINELEFT); break;
        case VK_LEFT: MoveFocus(-step, 0); break;
        case VK_RIGHT: MoveFocus(step, 0); break;
        case VK_UP: MoveFocus(0, -step); break;
        case VK_DOWN: MoveFocus(0, step); break;
        default: Default(); break;
    }
}

// Ctrl makes no difference: users of other magnifiers reach for either.
BOOL CMagnifierDlg::OnMouseWheel(UINT, short delta, CPoint) {
    // A reversal drops what was left of the other direction, so the first notch back counts.
    if ((delta > 0) != (m_nWheelDelta > 0)) m_nWheelDelta = 0;
    m_nWheelDelta += delta;
    for (; m_nWheelDelta >= WHEEL_DELTA; m_nWheelDelta -= WHEEL_DELTA) StepMagnify(SB_LINERIGHT);
    for (; m_nWheelDelta <= -WHEEL_DELTA; m_nWheelDelta += WHEEL_DELTA) StepMagnify(SB_LINELEFT);
    return TRUE;
}

// The scroll bar's arrow click, message for message: the step, then the end of the action.
void CMagnifierDlg::StepMagnify(UINT scrollCode) {
    SendMessage(WM_HSCROLL, MAKEWPARAM(scrollCode, 0), 0);
    SendMessage(WM_HSCROLL, MAKEWPARAM(SB_ENDSCROLL, 0), 0);
}

// Captures as F5 does, at a focus point kept on the screen so that every step back counts.
void CMagnifierDlg::MoveFocus(int dx, int dy) {
    m_ptFocus.x = std::clamp(m_ptFocus.x + dx, 0, std::max(0, GetSystemMetrics(SM_CXSCREEN) - 1));
    m_ptFocus.y = std::clamp(m_ptFocus.y + dy, 0, std::max(0, GetSystemMetrics(SM_CYSCREEN) - 1));
    Refresh();
}
