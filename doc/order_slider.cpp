#include "doc/order_slider.h"

#include <QKeyEvent>

COrderSlider::COrderSlider(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
    setTickPosition(QSlider::NoTicks);
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QAbstractSlider::actionTriggered, this, &COrderSlider::OnAction);
    connect(this, &QAbstractSlider::sliderReleased, this, [this] { emit scrolled(TB_THUMBPOSITION, sliderPosition()); });
}

void COrderSlider::OnAction(int action) {
    switch (action) {
    case SliderSingleStepSub: emit scrolled(TB_LINEUP, 0); break;
    case SliderSingleStepAdd: emit scrolled(TB_LINEDOWN, 0); break;
    case SliderPageStepSub: emit scrolled(TB_PAGEUP, 0); break;
    case SliderPageStepAdd: emit scrolled(TB_PAGEDOWN, 0); break;
    case SliderMove: emit scrolled(TB_THUMBTRACK, sliderPosition()); break;
    case SliderToMinimum: emit scrolled(TB_TOP, 0); break;
    case SliderToMaximum: emit scrolled(TB_BOTTOM, 0); break;
    default: break;
    }
}

void COrderSlider::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up: triggerAction(SliderSingleStepSub); break;
    case Qt::Key_Right:
    case Qt::Key_Down: triggerAction(SliderSingleStepAdd); break;
    case Qt::Key_PageUp: triggerAction(SliderPageStepSub); break;
    case Qt::Key_PageDown: triggerAction(SliderPageStepAdd); break;
    case Qt::Key_Home: triggerAction(SliderToMinimum); break;
    case Qt::Key_End: triggerAction(SliderToMaximum); break;
    default: QSlider::keyPressEvent(event); break;
    }
}
