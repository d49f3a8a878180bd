#include "platform/qt/DropDownList.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QProxyStyle>
#include <QStyleFactory>

#include <algorithm>

namespace {

// Styles that open the list as a menu over the box (Fusion among them) show every entry and
// ignore any height; as a plain list it takes the height given and a scroll bar.
class ListPopupStyle : public QProxyStyle {
public:
    ListPopupStyle() : QProxyStyle(QStyleFactory::create(QApplication::style()->name())) {}
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returned) const override {
        if (hint == SH_ComboBox_Popup) return 0;
        return QProxyStyle::styleHint(hint, option, widget, returned);
    }
};

}  // namespace

DropDownList::DropDownList(int dropHeight, QWidget* parent) : QComboBox(parent), m_dropHeight(dropHeight) {
    auto* style = new ListPopupStyle;
    style->setParent(this);
    setStyle(style);
}

void DropDownList::showPopup() {
    QComboBox::showPopup();
    QWidget* popup = view()->window();
    if (!popup || popup == window()) return;
    // At least one entry shows, however small the template made the list.
    int height = std::max(m_dropHeight - this->height(), view()->sizeHintForRow(0) + 4);
    QPoint below = mapToGlobal(QPoint(0, this->height()));
    popup->setGeometry(below.x(), below.y(), std::max(width(), popup->width()), height);
    view()->scrollTo(view()->currentIndex(), QAbstractItemView::PositionAtCenter);
}
