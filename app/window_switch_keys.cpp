#include "app/window_switch_keys.h"

#include <QMdiArea>
#include <QShortcut>

void AddWindowSwitchKeys(QWidget* frame, QMdiArea* area) {
    auto* next = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F6), frame);
    QObject::connect(next, &QShortcut::activated, area, &QMdiArea::activateNextSubWindow);
    auto* previous = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F6), frame);
    QObject::connect(previous, &QShortcut::activated, area, &QMdiArea::activatePreviousSubWindow);
}
