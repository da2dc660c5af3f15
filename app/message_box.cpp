#include "app/message_box.h"

void ShowMessageBox(QWidget* parent, const QString& text, QMessageBox::Icon icon) {
    QMessageBox box(icon, QStringLiteral("KELPA"), text, QMessageBox::Ok, parent);
    box.exec();
}
