#include "app/buffer_size_dlg.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/dialog_units.h"
#include "app/message_box.h"
#include "app/resource_ids.h"
#include "output/stream_driver.h"

std::optional<uint32_t> ParseUnsigned(const QString& text) {
    const QString digits = text.trimmed();
    if (digits.isEmpty()) return std::nullopt;
    uint64_t value = 0;
    for (QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
        value = value * 10 + static_cast<uint64_t>(c.unicode() - '0');
        if (value > UINT32_MAX) return std::nullopt;
    }
    return static_cast<uint32_t>(value);
}

CBufferSizeDlg::CBufferSizeDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Secondary Buffer Size"));
    setFont(DialogFont());
    const DialogUnits du(font());
    setFixedSize(du.Size(131, 45));

    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("1015"));
    m_edit->setGeometry(du.Rect(7, 7, 41, 14));
    m_edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    auto* unit = new QLabel(QStringLiteral("Ko"), this);
    unit->setGeometry(du.Rect(53, 9, 16, 8));

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("IDOK"));
    ok->setGeometry(du.Rect(73, 7, 50, 14));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &CBufferSizeDlg::accept);

    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("IDCANCEL"));
    cancel->setGeometry(du.Rect(73, 24, 50, 14));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

int CBufferSizeDlg::DoModal() {
    m_edit->setText(QString::number(m_dwSizeKB));
    m_edit->selectAll();
    m_edit->setFocus();
    return exec() == QDialog::Accepted ? res::IDOK : res::IDCANCEL;
}

void CBufferSizeDlg::accept() {
    const std::optional<uint32_t> value = ParseUnsigned(m_edit->text());
    QString refusal;
    if (!value) {
        refusal = QStringLiteral("Veuillez entrer un entier positif.");
    } else if (*value < CStreamDriver::kMinSizeKB || *value > CStreamDriver::kMaxSizeKB) {
        // The ring sizes the streaming driver can fill; smaller rings stall its fill loop.
        refusal = QStringLiteral("Veuillez entrer un entier compris entre %1 et %2.")
                      .arg(CStreamDriver::kMinSizeKB)
                      .arg(CStreamDriver::kMaxSizeKB);
    }
    if (!refusal.isEmpty()) {
        ShowMessageBox(this, refusal, QMessageBox::Warning);
        m_edit->setFocus();
        m_edit->selectAll();
        return;
    }
    m_dwSizeKB = *value;
    QDialog::accept();
}
