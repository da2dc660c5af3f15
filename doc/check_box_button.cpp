#include "doc/check_box_button.h"

#include <QStyleOptionButton>
#include <QStylePainter>

CCheckBoxButton::CCheckBoxButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {}

void CCheckBoxButton::SetCheckBoxStyle() {
    m_bCheckBox = true;
    update();
}

void CCheckBoxButton::SetCheck(bool checked) {
    m_bChecked = checked;
    update();
}

void CCheckBoxButton::paintEvent(QPaintEvent* event) {
    if (!m_bCheckBox) {
        QPushButton::paintEvent(event);
        return;
    }
    QStylePainter painter(this);
    QStyleOptionButton option;
    option.initFrom(this);
    option.text = text();
    option.state |= m_bChecked ? QStyle::State_On : QStyle::State_Off;
    if (isDown()) option.state |= QStyle::State_Sunken;
    painter.drawControl(QStyle::CE_CheckBox, option);
}
