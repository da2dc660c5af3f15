#include "app/icons.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStyle>

#include "app/resource_ids.h"

namespace {

// A quaver on a rounded square: the application's badge; the document icon is the
// same note on a sheet with a folded corner.
QPixmap DrawNote(int size, bool sheet) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    if (sheet) {
        QPainterPath page;
        page.moveTo(s * 0.18, s * 0.04);
        page.lineTo(s * 0.64, s * 0.04);
        page.lineTo(s * 0.84, s * 0.24);
        page.lineTo(s * 0.84, s * 0.96);
        page.lineTo(s * 0.18, s * 0.96);
        page.closeSubpath();
        painter.setPen(QPen(QColor(90, 90, 90), s / 32.0));
        painter.setBrush(QColor(250, 250, 245));
        painter.drawPath(page);
    } else {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(38, 92, 160));
        painter.drawRoundedRect(QRectF(s * 0.04, s * 0.04, s * 0.92, s * 0.92), s * 0.18, s * 0.18);
    }
    const QColor ink = sheet ? QColor(38, 92, 160) : QColor(255, 255, 255);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink);
    painter.drawEllipse(QRectF(s * 0.26, s * 0.62, s * 0.26, s * 0.2));
    painter.drawRect(QRectF(s * 0.46, s * 0.2, s * 0.07, s * 0.52));
    QPainterPath flag;
    flag.moveTo(s * 0.53, s * 0.2);
    flag.cubicTo(s * 0.6, s * 0.32, s * 0.76, s * 0.34, s * 0.72, s * 0.56);
    flag.cubicTo(s * 0.7, s * 0.42, s * 0.62, s * 0.4, s * 0.53, s * 0.38);
    flag.closeSubpath();
    painter.drawPath(flag);
    return pixmap;
}

QIcon DrawnIcon(bool sheet) {
    QIcon icon;
    for (int size : {16, 32, 48, 64}) icon.addPixmap(DrawNote(size, sheet));
    return icon;
}

QIcon ThemeIcon(const char* name, QStyle::StandardPixmap fallback) {
    const QString themeName = QString::fromLatin1(name);
    QIcon icon = QIcon::fromTheme(themeName);
    if (icon.isNull()) icon = QIcon::fromTheme(themeName + QStringLiteral("-symbolic"));
    if (icon.isNull()) icon = QApplication::style()->standardIcon(fallback);
    return icon;
}

}  // namespace

QIcon ApplicationIcon() {
    return DrawnIcon(false);
}

QIcon DocumentIcon() {
    return DrawnIcon(true);
}

QIcon CommandIcon(int command) {
    switch (command) {
    case res::ID_FILE_NEW: return ThemeIcon("document-new", QStyle::SP_FileIcon);
    case res::ID_FILE_OPEN: return ThemeIcon("document-open", QStyle::SP_DialogOpenButton);
    case res::ID_FILE_SAVE: return ThemeIcon("document-save", QStyle::SP_DialogSaveButton);
    case res::ID_EDIT_CUT: return ThemeIcon("edit-cut", QStyle::SP_TrashIcon);
    case res::ID_EDIT_COPY: return ThemeIcon("edit-copy", QStyle::SP_FileDialogContentsView);
    case res::ID_EDIT_PASTE: return ThemeIcon("edit-paste", QStyle::SP_FileDialogDetailedView);
    case res::ID_FILE_PRINT: return ThemeIcon("document-print", QStyle::SP_ComputerIcon);
    case res::ID_APP_ABOUT: return ThemeIcon("help-about", QStyle::SP_MessageBoxInformation);
    default: return QIcon();
    }
}
