#include "doc/up_down_ctrl.h"

#include <QKeyEvent>
#include <QToolButton>
#include <algorithm>

CUpDownCtrl::CUpDownCtrl(QWidget* parent) : QWidget(parent) {
    m_pUp = new QToolButton(this);
    m_pUp->setArrowType(Qt::UpArrow);
    m_pDown = new QToolButton(this);
    m_pDown->setArrowType(Qt::DownArrow);
    for (QToolButton* button : {m_pUp, m_pDown}) {
        button->setAutoRepeat(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setIconSize(QSize(5, 5));
    }
    m_pUp->setObjectName(QStringLiteral("up"));
    m_pDown->setObjectName(QStringLiteral("down"));
    connect(m_pUp, &QToolButton::clicked, this, [this] { Step(1); });
    connect(m_pDown, &QToolButton::clicked, this, [this] { Step(-1); });
    // The arrow keys work while the control has the focus; it takes no part in tabbing.
    setFocusPolicy(Qt::ClickFocus);
}

void CUpDownCtrl::SetRange(int lower, int upper) {
    m_nLower = lower;
    m_nUpper = upper;
    SetPos(m_nPos);
}

void CUpDownCtrl::SetPos(int position) {
    m_nPos = std::clamp(position, std::min(m_nLower, m_nUpper), std::max(m_nLower, m_nUpper));
}

void CUpDownCtrl::Step(int delta) {
    // With the range upside down the up arrow counts down.
    const int signedDelta = m_nLower <= m_nUpper ? delta : -delta;
    if (m_onDeltaPos && m_onDeltaPos(m_nPos, signedDelta) != 0) return;
    SetPos(m_nPos + signedDelta);
}

void CUpDownCtrl::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Up: Step(1); break;
    case Qt::Key_Down: Step(-1); break;
    default: QWidget::keyPressEvent(event); break;
    }
}

void CUpDownCtrl::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int half = height() / 2;
    m_pUp->setGeometry(0, 0, width(), half);
    m_pDown->setGeometry(0, half, width(), height() - half);
}
