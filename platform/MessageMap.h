// Static message maps: each window class has one table from message to handler, chained to its
// base class's table. The dispatcher walks the chain; the first match wins; anything not found
// goes to the window's default procedure.
#pragma once

#include <span>

#include "platform/Types.h"

class CMenu;
class CWnd;

using MessageHandler = LRESULT (*)(CWnd& wnd, WPARAM wParam, LPARAM lParam);

struct MessageEntry {
    UINT message;
    MessageHandler handler;
};

struct MessageMap {
    const MessageMap* base;
    std::span<const MessageEntry> entries;
};

namespace msgmap {

template <class>
struct MethodClass;
template <class C, class R, class... A>
struct MethodClass<R (C::*)(A...)> {
    using type = C;
};
template <auto M>
using ClassOf = typename MethodClass<decltype(M)>::type;

template <auto M>
ClassOf<M>& Self(CWnd& w) {
    return static_cast<ClassOf<M>&>(w);
}

// Crackers: unpack the parameters the way each message carries them.
template <auto M>
LRESULT Void(CWnd& w, WPARAM, LPARAM) {
    (Self<M>(w).*M)();
    return 0;
}
template <auto M>
LRESULT Size(CWnd& w, WPARAM wp, LPARAM lp) {
    (Self<M>(w).*M)(static_cast<UINT>(wp), static_cast<int>(LOWORD(lp)), static_cast<int>(HIWORD(lp)));
    return 0;
}
template <auto M>
LRESULT HScroll(CWnd& w, WPARAM wp, LPARAM lp) {
    (Self<M>(w).*M)(LOWORD(wp), HIWORD(wp), reinterpret_cast<CWnd*>(lp));
    return 0;
}
template <auto M>
LRESULT Mouse(CWnd& w, WPARAM wp, LPARAM lp) {
    CPoint pt{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
    (Self<M>(w).*M)(static_cast<UINT>(wp), pt);
    return 0;
}
// The wheel's distance is signed, in multiples of WHEEL_DELTA a notch; the point is on the screen.
template <auto M>
LRESULT Wheel(CWnd& w, WPARAM wp, LPARAM lp) {
    CPoint pt{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
    return (Self<M>(w).*M)(LOWORD(wp), static_cast<short>(HIWORD(wp)), pt);
}
template <auto M>
LRESULT Timer(CWnd& w, WPARAM wp, LPARAM) {
    (Self<M>(w).*M)(static_cast<UINT_PTR>(wp));
    return 0;
}
template <auto M>
LRESULT Key(CWnd& w, WPARAM wp, LPARAM lp) {
    (Self<M>(w).*M)(static_cast<UINT>(wp), LOWORD(lp), HIWORD(lp));
    return 0;
}
template <auto M>
LRESULT SysCommand(CWnd& w, WPARAM wp, LPARAM lp) {
    (Self<M>(w).*M)(static_cast<UINT>(wp), lp);
    return 0;
}
template <auto M>
LRESULT Handle(CWnd& w, WPARAM, LPARAM) {
    return reinterpret_cast<LRESULT>((Self<M>(w).*M)());
}
template <auto M>
LRESULT Menu(CWnd& w, WPARAM wp, LPARAM) {
    (Self<M>(w).*M)(reinterpret_cast<CMenu*>(wp));
    return 0;
}
template <auto M>
LRESULT EndSession(CWnd& w, WPARAM wp, LPARAM) {
    (Self<M>(w).*M)(static_cast<BOOL>(wp));
    return 0;
}
template <auto M>
LRESULT Capture(CWnd& w, WPARAM, LPARAM lp) {
    (Self<M>(w).*M)(reinterpret_cast<CWnd*>(lp));
    return 0;
}
template <auto M>
LRESULT SetCursor(CWnd& w, WPARAM wp, LPARAM lp) {
    return (Self<M>(w).*M)(reinterpret_cast<CWnd*>(wp), LOWORD(lp), HIWORD(lp));
}

}  // namespace msgmap
