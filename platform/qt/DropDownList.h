// A drop-down list whose open list has the height the template gives it, in whole entries: below
// the box, with a vertical scroll bar when the entries do not fit, the current entry in view.
#pragma once

#include <QComboBox>

class DropDownList : public QComboBox {
public:
    // dropHeight: from the box's top to the open list's bottom, in pixels.
    DropDownList(int dropHeight, QWidget* parent);

    void showPopup() override;

private:
    int m_dropHeight = 0;
};
