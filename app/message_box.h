// The program's message boxes: the application's name as caption, an OK button, modal.
// User-interface thread only.
#pragma once

#include <QMessageBox>
#include <QString>

void ShowMessageBox(QWidget* parent, const QString& text, QMessageBox::Icon icon = QMessageBox::NoIcon);
