#include "platform/qt/PopupFocus.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QByteArray>

#include "platform/seam/FocusEvents.h"

namespace popupfocus {
namespace {

// A window manager whose focus follows the pointer (twm) hands the focus to PointerRoot when
// a popup's grab takes the pointer off its frame. Qt reads that as the application losing
// its activation and closes the popup, though the popup's keyboard grab still holds every key.
class Filter : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        return type == "xcb_generic_event_t" && QApplication::activePopupWidget() &&
               focusevents::LostWhileGrabbed(message);
    }
};

}  // namespace

void Install() {
    static Filter filter;
    static bool installed = false;
    if (installed || !qApp) return;
    installed = true;
    qApp->installNativeEventFilter(&filter);
}

}  // namespace popupfocus
