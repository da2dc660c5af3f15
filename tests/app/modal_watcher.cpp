#include "tests/app/modal_watcher.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QTimer>

namespace kelpa::test {

ModalWatcher::ModalWatcher(DialogHandler onDialog) : m_onDialog(std::move(onDialog)), m_timer(new QTimer(this)) {
    connect(m_timer, &QTimer::timeout, this, &ModalWatcher::Poll);
    m_timer->start(10);
}

ModalWatcher::~ModalWatcher() = default;

void ModalWatcher::Poll() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible()) return;
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        m_messages << box->text();
        if (QAbstractButton* ok = box->button(QMessageBox::Ok)) {
            ok->click();
        } else {
            box->reject();
        }
        return;
    }
    auto* dialog = qobject_cast<QDialog*>(modal);
    if (!dialog || dialog->property("kelpaWatched").toBool()) return;
    dialog->setProperty("kelpaWatched", true);
    m_dialogs << dialog->windowTitle();
    if (m_onDialog) {
        m_onDialog(dialog);
    } else {
        dialog->reject();
    }
}

}  // namespace kelpa::test
