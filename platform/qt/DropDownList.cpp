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
    // Whole entries only, as many as fit the template's height and at least one: a part of a
    // row would let the list scroll past its last entry into a blank one.
    int row = std::max(view()->sizeHintForRow(0), 1);
    int frame = popup->height() - view()->viewport()->height();
    int rows = std::max((m_dropHeight - this->height() - frame) / row, 1);
    int height = rows * row + frame;
    QPoint below = mapToGlobal(QPoint(0, this->height()));
    popup->setGeometry(below.x(), below.y(), std::max(width(), popup->width()), height);
    view()->scrollTo(view()->currentIndex(), QAbstractItemView::PositionAtCenter);
}
