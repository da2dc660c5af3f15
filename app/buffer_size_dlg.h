// Dialog 131, "Secondary Buffer Size": the ring size in KB for the secondary buffer.
#pragma once

#include <QDialog>
#include <cstdint>
#include <optional>

class QLineEdit;

class CBufferSizeDlg : public QDialog {
    Q_OBJECT
public:
    explicit CBufferSizeDlg(QWidget* parent = nullptr);

    // Shows the dialog with m_dwSizeKB; IDOK (1) with the new value stored, or IDCANCEL (2).
    int DoModal();

    uint32_t m_dwSizeKB = 0;

    void accept() override;

private:
    QLineEdit* m_edit;
};

// An unsigned decimal number, blanks around it allowed; nothing for anything else.
std::optional<uint32_t> ParseUnsigned(const QString& text);
