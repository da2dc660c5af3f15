// Dialog 100, "About KELPA".
#pragma once

#include <QDialog>

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);
    int DoModal() { return exec() == QDialog::Accepted ? 1 : 2; }
};
